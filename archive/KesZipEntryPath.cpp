#include "KesZipEntryPath.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kUnicodePathExtraId = 0x7075;
// The platform's limit for a whole path (MAX_PATH), terminator included.
constexpr size_t kMaxEntryPath = 260;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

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

// Why Windows would not accept a path component; null when it would. It
// drops trailing dots and blanks itself, so such a name would land under
// another one (a part made only of them would vanish or turn into "..").
const char* PartFault(const std::string& part) {
    for (char c : part) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x20 || std::strchr("<>:\"|?*", c))
            return "holds a character Windows names cannot hold (< > : \" | ? * or a control "
                   "character; a drive letter's colon among them)";
    }
    if (part.back() == '.' || part.back() == ' ')
        return "ends in a dot or a blank, which Windows drops";
    if (IsDeviceName(part))
        return "is a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 "
               "to LPT9, with any extension)";
    return nullptr;
}

// The name's path, or false with the rule it breaks in fault.
bool Resolve(const char* storedName, uint16_t flags, bool directoryEntry, bool stripPaths,
             KesZipEntryPath& path, std::string& fault) {
    std::string name;
    if (!KesZipAnsiName(storedName, flags, name)) {
        fault =
            "the name is marked UTF-8 but is not, or holds a character Windows-1252 "
            "cannot hold";
        return false;
    }
    if (name.empty()) {
        fault = "the name is empty";
        return false;
    }
    if (IsSeparator(name[0])) {
        fault = "the name starts with a separator: an absolute path";
        return false;
    }
    // No path of the platform can hold it below any folder: refused before a
    // single folder of it is looked at.
    if (name.size() >= kMaxEntryPath) {
        fault = "the name is longer than any path Windows can hold (259 characters)";
        return false;
    }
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
            if (parts.empty()) {
                fault = "the name climbs out of its folder with ..";
                return false;
            }
            parts.pop_back();
            continue;
        }
        if (const char* broken = PartFault(part)) {
            fault = "'" + part + "' " + broken;
            return false;
        }
        parts.push_back(part);
    }

    path = {};
    if (directoryEntry) {
        if (!stripPaths)
            path.folders = parts;
        return true;
    }
    if (parts.empty()) {
        fault = "the name holds folders only";
        return false;
    }
    path.file = parts.back();
    parts.pop_back();
    if (!stripPaths)
        path.folders = parts;
    return true;
}

}  // namespace

namespace {

// The UTF-8 name of an Info-ZIP Unicode Path field that still belongs to
// the stored name (a tool that renamed the entry leaves a stale one).
bool UnicodePath(std::string_view storedName, const uint8_t* extra, size_t extraLength,
                 std::string& name) {
    for (size_t at = 0; at + 4 <= extraLength;) {
        const uint16_t id = U16(extra + at);
        const size_t length = U16(extra + at + 2);
        if (length > extraLength - at - 4)
            return false;
        const uint8_t* field = extra + at + 4;
        if (id == kUnicodePathExtraId && length > 5 && field[0] == 1) {
            const uint32_t crc = U16(field + 1) | static_cast<uint32_t>(U16(field + 3)) << 16;
            const std::string_view unicode(reinterpret_cast<const char*>(field + 5), length - 5);
            if (crc != libdeflate_crc32(0, storedName.data(), storedName.size()) ||
                unicode.find('\0') != std::string_view::npos)
                return false;
            name = unicode;
            return true;
        }
        at += 4 + length;
    }
    return false;
}

}  // namespace

void KesZipMeantName(std::string_view storedName, uint16_t flags, const uint8_t* extra,
                     size_t extraLength, std::string& name, uint16_t& meantFlags) {
    meantFlags = flags;
    if (UnicodePath(storedName, extra, extraLength, name)) {
        meantFlags = flags | kKesZipUtf8NameFlag;
        return;
    }
    name = storedName;
    // Info-ZIP on a system whose names are UTF-8 stores them so without the
    // flag. Windows-1252 bytes seldom form UTF-8 of the code page's own
    // characters, so such a name is taken as UTF-8.
    std::string ansi;
    if (!(flags & kKesZipUtf8NameFlag) &&
        std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; }) &&
        AnsiFromUtf8(name.c_str(), ansi))
        meantFlags = flags | kKesZipUtf8NameFlag;
}

bool KesZipSameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (KesZipFoldAscii(a[i]) != KesZipFoldAscii(b[i]))
            return false;
    return true;
}

bool KesZipAnsiName(const char* storedName, uint16_t flags, std::string& name) {
    name.clear();
    if (flags & kKesZipUtf8NameFlag)
        return AnsiFromUtf8(storedName, name);
    name = storedName;
    return true;
}

bool KesZipResolveEntryPath(const char* storedName, uint16_t flags, bool directoryEntry,
                            bool stripPaths, KesZipEntryPath& path) {
    std::string fault;
    return Resolve(storedName, flags, directoryEntry, stripPaths, path, fault);
}

std::string KesZipEntryNameFault(const char* storedName, uint16_t flags) {
    KesZipEntryPath path;
    std::string fault;
    if (Resolve(storedName, flags, false, false, path, fault) && path.file.empty())
        fault = "the name is a folder's (it ends in a separator)";
    return fault;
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
