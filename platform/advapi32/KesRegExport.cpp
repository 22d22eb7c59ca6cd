/*
 * Writes a registry key and its whole subtree as REGEDIT4 text. ExportRegedit4 resolves the root
 * handle, opens its store and holds one transaction for the whole walk. FindKey turns the
 * requested subkey path into a key id together with the names as stored. The walk then emits a
 * header and value lines for each key, depth first, using an explicit stack, and ValueLine picks
 * between a quoted string, a dword and a hex form for each value.
 */
#include "KesRegExport.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "KesMachine.h"
#include "KesRegistryHandles.h"
#include "KesRegistryNames.h"
#include "KesRegistryStore.h"

namespace kes::registry {
namespace {

// The ANSI text is first converted to UTF-8, then backslashes and quotes are escaped: a\b"c
// becomes "a\\b\"c".
std::string Quoted(std::string_view ansi) {
    std::string quoted = "\"";
    for (const char c : kes::machine::Utf8FromAnsi(ansi)) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// REG_BINARY uses plain "hex:", and any other type carries its number in hex, for example type 7
// gives "hex(7):". The bytes follow as two lower-case digits each, separated by commas: {0x01,
// 0xAB} becomes "01,ab".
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
    // The search string is built with length 3 so that it includes the NUL. The first NUL, CR or
    // LF must be the last byte: "ab\0" gives 2, equal to size-1, so true; "a\0b\0" gives 1, so
    // false.
    return data.back() == '\0' && data.find_first_of(std::string("\0\r\n", 3)) == data.size() - 1;
}

std::string ValueLine(const std::string& name, DWORD type, const std::string& data) {
    // An empty name is the key's default value, written as @=.
    std::string line = name.empty() ? "@=" : Quoted(name) + "=";
    if (type == REG_SZ && QuotableText(data)) {
        // The terminator is dropped before quoting; empty data becomes "".
        line += Quoted(std::string_view(data).substr(0, data.empty() ? 0 : data.size() - 1));
    } else if (type == REG_DWORD && data.size() == 4) {
        const auto b = [&data](size_t i) {
            return static_cast<DWORD>(static_cast<BYTE>(data[i]));
        };
        char dword[16];
        // Little-endian: the bytes 78 56 34 12 give dword:12345678.
        std::snprintf(dword, sizeof dword, "dword:%08x",
                      static_cast<unsigned>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24));
        line += dword;
    } else {
        line += Hex(type, data);
    }
    return line + "\n";
}

// The key below root that path names, with each name spelt as stored.
LONG FindKey(RegistryStore& store, KeyId root, const std::string& subKey, KeyId& id,
             std::string& spelt) {
    std::vector<std::string> components;
    // A path that cannot be split is refused before the store is touched.
    if (!SplitKeyPath(subKey, components))
        return ERROR_BAD_PATHNAME;
    id = root;
    spelt.clear();
    for (const std::string& wanted : components) {
        std::vector<SubkeyRecord> children;
        if (const LONG listed = store.Subkeys(id, children); listed != ERROR_SUCCESS)
            return listed;
        const SubkeyRecord* found = nullptr;
        // The loop does not stop at a match, so the last matching child is the one taken.
        for (const SubkeyRecord& child : children) {
            if (SameName(child.name, wanted))
                found = &child;
        }
        if (found == nullptr)
            return ERROR_FILE_NOT_FOUND;
        id = found->id;
        // The stored spelling is joined, not the requested one, so the headers show names as the
        // store holds them. With no components, the result is the root with an empty spelling.
        spelt += (spelt.empty() ? "" : "\\") + found->name;
    }
    return ERROR_SUCCESS;
}

}  // namespace

LONG ExportRegedit4(const KeyPath& path, std::string& text) {
    // One read of the store for the whole tree: each key's values and
    // subkeys come in one query, not one call per index.
    OpenKey root;
    if (const LONG found = LookUpKey(path.root, root); found != ERROR_SUCCESS)
        return found;
    std::unique_ptr<RegistryStore> store;
    if (const LONG opened = OpenStoreOf(root, store); opened != ERROR_SUCCESS)
        return opened;
    // The transaction lives until the function returns, so every query below runs inside it.
    StoreTransaction reading(*store, false);
    if (reading.Result() != ERROR_SUCCESS)
        return reading.Result();
    struct Pending {
        KeyId id;
        std::string subKey;
    };
    // The stack starts with the requested key, which FindKey fills in.
    std::vector<Pending> pending(1);
    if (const LONG found = FindKey(*store, root.id, path.subKey, pending[0].id, pending[0].subKey);
        found != ERROR_SUCCESS)
        return found;
    // Assignment, not append: any earlier content of text is discarded.
    text = "REGEDIT4\n\n";
    std::vector<ValueRecord> values;
    std::vector<SubkeyRecord> children;
    while (!pending.empty()) {
        // Taking from the back makes the walk depth first.
        const Pending key = std::move(pending.back());
        pending.pop_back();
        // For example, a root name HKEY_LOCAL_MACHINE and subkey SOFTWARE\Bench give the header
        // [HKEY_LOCAL_MACHINE\SOFTWARE\Bench].
        const std::string name = path.rootName + (key.subKey.empty() ? "" : "\\" + key.subKey);
        text += "[" + kes::machine::Utf8FromAnsi(name) + "]\n";
        // The vectors are reused across keys, so they are cleared before each query.
        values.clear();
        if (const LONG listed = store->Values(key.id, values); listed != ERROR_SUCCESS)
            return listed;
        for (const ValueRecord& value : values)
            text += ValueLine(value.name, value.type, value.data);
        text += "\n";
        children.clear();
        if (const LONG listed = store->Subkeys(key.id, children); listed != ERROR_SUCCESS)
            return listed;
        // Children are pushed in reverse so that the first is popped next. With children A and B,
        // A and its whole subtree are written before B, keeping the store's order.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(
                {child->id, key.subKey.empty() ? child->name : key.subKey + "\\" + child->name});
    }
    return ERROR_SUCCESS;
}

}  // namespace kes::registry
