#include "KesRegExport.h"

#include <cstdio>
#include <vector>

#include "KesMachine.h"
#include "KesRegistryNames.h"

namespace kes::registry {
namespace {

// Closes a key on every way out.
class KeyHolder {
public:
    KeyHolder() = default;
    ~KeyHolder() {
        if (key != nullptr)
            RegCloseKey(key);
    }
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    HKEY key = nullptr;
};

std::string Quoted(std::string_view ansi) {
    std::string quoted = "\"";
    for (const char c : kes::machine::Utf8FromAnsi(ansi)) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

std::string Hex(DWORD type, const std::string& data) {
    char prefix[24];
    if (type == REG_BINARY)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    std::string hex = prefix;
    for (size_t i = 0; i < data.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : ",%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(data[i])));
        hex += byte;
    }
    return hex;
}

// A text goes out quoted when it reads back the same: one terminator at its
// end, no other NUL, and no line break that would end the line early.
bool QuotableText(const std::string& data) {
    if (data.empty())
        return true;
    return data.back() == '\0' && data.find_first_of(std::string("\0\r\n", 3)) == data.size() - 1;
}

std::string ValueLine(const std::string& name, DWORD type, const std::string& data) {
    std::string line = name.empty() ? "@=" : Quoted(name) + "=";
    if (type == REG_SZ && QuotableText(data)) {
        line += Quoted(std::string_view(data).substr(0, data.empty() ? 0 : data.size() - 1));
    } else if (type == REG_DWORD && data.size() == 4) {
        const auto b = [&data](size_t i) {
            return static_cast<DWORD>(static_cast<BYTE>(data[i]));
        };
        char dword[16];
        std::snprintf(dword, sizeof dword, "dword:%08x",
                      static_cast<unsigned>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24));
        line += dword;
    } else {
        line += Hex(type, data);
    }
    return line + "\n";
}

LONG ExportValues(HKEY key, std::string& text) {
    std::vector<char> name(kMaxValueNameLength + 1);
    std::string data;
    for (DWORD index = 0;; ++index) {
        LONG result;
        DWORD nameSize = 0;
        DWORD type = 0;
        // The value may grow between asking its size and reading it.
        do {
            DWORD dataSize = 0;
            nameSize = static_cast<DWORD>(name.size());
            result = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type, nullptr,
                                   &dataSize);
            if (result != ERROR_SUCCESS)
                break;
            data.resize(dataSize);
            nameSize = static_cast<DWORD>(name.size());
            result = RegEnumValueA(key, index, name.data(), &nameSize, nullptr, &type,
                                   reinterpret_cast<BYTE*>(data.data()), &dataSize);
            data.resize(dataSize);
        } while (result == ERROR_MORE_DATA);
        if (result == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS)
            return result;
        text += ValueLine(std::string(name.data(), nameSize), type, data);
    }
}

LONG SubkeyNames(HKEY key, std::vector<std::string>& names) {
    char name[kMaxKeyNameLength + 1];
    for (DWORD index = 0;; ++index) {
        DWORD size = sizeof name;
        const LONG result =
            RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS)
            return result;
        names.emplace_back(name, size);
    }
}

// The path with each key's name spelt as stored.
LONG StoredSpelling(const KeyPath& path, std::string& spelt) {
    std::vector<std::string> components;
    if (!SplitKeyPath(path.subKey, components))
        return ERROR_BAD_PATHNAME;
    spelt.clear();
    for (const std::string& wanted : components) {
        KeyHolder parent;
        if (const LONG opened = RegOpenKeyExA(path.root, spelt.c_str(), 0, KEY_READ, &parent.key);
            opened != ERROR_SUCCESS)
            return opened;
        std::vector<std::string> names;
        if (const LONG listed = SubkeyNames(parent.key, names); listed != ERROR_SUCCESS)
            return listed;
        std::string found;
        for (const std::string& name : names) {
            if (SameName(name, wanted))
                found = name;
        }
        if (found.empty())
            return ERROR_FILE_NOT_FOUND;
        spelt += (spelt.empty() ? "" : "\\") + found;
    }
    return ERROR_SUCCESS;
}

}  // namespace

LONG ExportRegedit4(const KeyPath& path, std::string& text) {
    std::string top;
    if (const LONG spelt = StoredSpelling(path, top); spelt != ERROR_SUCCESS)
        return spelt;
    text = "REGEDIT4\n\n";
    std::vector<std::string> pending{top};
    while (!pending.empty()) {
        const std::string subKey = std::move(pending.back());
        pending.pop_back();
        KeyHolder key;
        if (const LONG opened = RegOpenKeyExA(path.root, subKey.c_str(), 0, KEY_READ, &key.key);
            opened != ERROR_SUCCESS)
            return opened;
        const std::string name = path.rootName + (subKey.empty() ? "" : "\\" + subKey);
        text += "[" + kes::machine::Utf8FromAnsi(name) + "]\n";
        if (const LONG values = ExportValues(key.key, text); values != ERROR_SUCCESS)
            return values;
        text += "\n";
        std::vector<std::string> children;
        if (const LONG listed = SubkeyNames(key.key, children); listed != ERROR_SUCCESS)
            return listed;
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(subKey.empty() ? *child : subKey + "\\" + *child);
    }
    return ERROR_SUCCESS;
}

}  // namespace kes::registry
