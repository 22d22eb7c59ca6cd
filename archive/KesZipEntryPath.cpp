#include "KesZipEntryPath.h"

#include <cstring>

namespace {

constexpr uint16_t kUtf8NameFlag = 0x0800;

// Windows-1252 for the code points 0x80 to 0x9F; 0 where the code page has a hole.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool AnsiOf(uint32_t codePoint, char& out) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        out = static_cast<char>(codePoint);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// A UTF-8 name as Windows-1252; false when it is malformed or has characters
// outside the code page.
bool AnsiFromUtf8(const char* text, std::string& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        uint32_t codePoint;
        int more;
        if (*p < 0x80) {
            codePoint = *p;
            more = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            codePoint = *p & 0x1F;
            more = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            codePoint = *p & 0x0F;
            more = 2;
        } else {
            return false;  // beyond the code page anyway, or malformed
        }
        ++p;
        for (int i = 0; i < more; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            codePoint = codePoint << 6 | (*p & 0x3F);
        }
        char ansi;
        if ((more == 1 && codePoint < 0x80) || (more == 2 && codePoint < 0x800) ||
            !AnsiOf(codePoint, ansi))
            return false;
        out += ansi;
    }
    return true;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Names Windows keeps for its devices, whatever extension follows: a file of
// such a name cannot be made, and opening it reaches the device.
bool IsDeviceName(const std::string& part) {
    std::string base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

// A name Windows would accept as one path component. It drops trailing dots
// and blanks itself, so such a name would land under another one (a part
// made only of them would vanish or turn into "..").
bool IsValidPart(const std::string& part) {
    for (char c : part) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || std::strchr("<>:\"|?*", c))
            return false;
    }
    return part.back() != '.' && part.back() != ' ' && !IsDeviceName(part);
}

}  // namespace

bool KesZipAnsiName(const char* storedName, uint16_t flags, std::string& name) {
    name.clear();
    if (flags & kUtf8NameFlag)
        return AnsiFromUtf8(storedName, name);
    name = storedName;
    return true;
}

bool KesZipResolveEntryPath(const char* storedName, uint16_t flags, bool directoryEntry,
                            bool stripPaths, KesZipEntryPath& path) {
    std::string name;
    if (!KesZipAnsiName(storedName, flags, name))
        return false;
    if (name.empty() || IsSeparator(name[0]))
        return false;
    directoryEntry = directoryEntry || IsSeparator(name.back());

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;  // would climb out of the directory
            parts.pop_back();
            continue;
        }
        if (!IsValidPart(part))
            return false;
        parts.push_back(part);
    }

    path = {};
    if (directoryEntry) {
        if (!stripPaths)
            path.folders = parts;
        return true;
    }
    if (parts.empty())
        return false;
    path.file = parts.back();
    parts.pop_back();
    if (!stripPaths)
        path.folders = parts;
    return true;
}

std::string KesZipJoin(const std::vector<std::string>& parts, size_t count) {
    std::string joined;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i)
            joined += '\\';
        joined += parts[i];
    }
    return joined;
}
