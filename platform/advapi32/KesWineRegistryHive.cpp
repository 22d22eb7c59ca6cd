/*
 * Parses a Wine registry file into a tree of keys held in one vector and indexed by position, with
 * index 0 as the root, and writes the file back. Parse splits the text into a prelude and
 * sections; Walk builds each section header's key path, and ParseSection keeps the section's time,
 * meta lines and value lines as raw text. Values stay encoded until Decode turns one into a type
 * and bytes, and SetValue encodes through EncodeValue. SetValue, DeleteValue and Add call Touch,
 * which marks the key changed, so Text rebuilds that section through Section while every other
 * section is copied back from raw.
 */
#include "KesWineRegistryHive.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "KesWineRegistryText.h"
#include "KesWindows.h"

namespace kes::registry {
namespace {

// Parse rejects any text that does not start with this header; the header line itself stays in the
// prelude.
constexpr std::string_view kHeader = "WINE REGISTRY Version 2";
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

// Splits on '\n' without keeping it, and a final newline adds no empty entry: "a\n\nb\n" gives
// "a", "", "b". A '\r' stays at the end of its line.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Turns Unix seconds into a "#time=" line of 100-nanosecond ticks since 1601 in lowercase hex.
// Seconds 0 gives (0 + 11644473600) * 10000000 = 116444736000000000, written
// "#time=19db1ded53e8000".
std::string TimeLine(int64_t seconds) {
    char line[48];
    std::snprintf(line, sizeof line, "#time=%" PRIx64,
                  static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * 10000000u);
    return line;
}

// Empty text is not hex, so a "str():" or "hex():" with no type digits fails.
bool IsHex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// "aa,bb,..." with any continuation ("\\\n  ") already taken out.
bool ReadHexBytes(std::string_view text, std::string& bytes) {
    bytes.clear();
    size_t at = 0;
    // Each comma-separated item is trimmed of spaces and a trailing '\r', and empty items are
    // skipped, so "01, ff," yields the bytes 0x01 0xff. An item longer than two characters, or one
    // that is not hex, fails the whole read.
    while (at < text.size()) {
        const size_t comma = text.find(',', at);
        std::string_view item =
            text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\r'))
            item.remove_suffix(1);
        if (!item.empty()) {
            if (item.size() > 2 || !IsHex(item))
                return false;
            bytes += static_cast<char>(std::stoi(std::string(item), nullptr, 16));
        }
        if (comma == std::string_view::npos)
            break;
        at = comma + 1;
    }
    return true;
}

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// UTF-16LE bytes as a text of Windows-1252.
std::string AnsiFromUtf16Bytes(std::string_view bytes) {
    // Pairs bytes low byte first, and an odd last byte is dropped: bytes 41 00 42 00 give u"AB".
    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    return AnsiFromUtf16(wide);
}

std::string ValueNameText(std::u16string_view name) {
    // The empty name is the key's default value, written "@="; any other name is quoted with its
    // double quotes escaped.
    return name.empty() ? "@=" : "\"" + EscapeWineText(name, "\"") + "\"=";
}

std::string HexText(std::string_view bytes) {
    // Lowercase two-digit hex joined by commas, all on one line: bytes 0x01 0xab give "01,ab".
    std::string text;
    char item[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(item, sizeof item, "%02x", static_cast<unsigned char>(bytes[i]));
        text += (i == 0 ? "" : ",");
        text += item;
    }
    return text;
}

std::string EncodeValue(std::u16string_view name, DWORD type, std::string_view data) {
    std::string text = ValueNameText(name);
    char prefix[32];
    if (IsStringType(type)) {
        const std::u16string wide = Utf16FromAnsi(data);
        // Only text that ends in its terminator is written quoted, with the terminator dropped.
        // REG_SZ needs no prefix, and other string types get "str(type):", so REG_EXPAND_SZ data
        // "%x%\0" becomes str(2):"%x%".
        if (!wide.empty() && wide.back() == 0) {
            if (type != REG_SZ) {
                std::snprintf(prefix, sizeof prefix, "str(%x):", static_cast<unsigned>(type));
                text += prefix;
            }
            return text + "\"" +
                   EscapeWineText(std::u16string_view(wide).substr(0, wide.size() - 1), "\"") + "\"";
        }
        // Text without a terminator is kept exactly, as UTF-16LE bytes in hex(type) form, and
        // Decode turns these back into Windows-1252 text.
        std::string bytes;
        for (const char16_t unit : wide) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
        return text + prefix + HexText(bytes);
    }
    // Only four-byte data is written as dword, read little-endian, so bytes 78 56 34 12 give
    // "dword:12345678". Any other size falls through to "hex(4):".
    if (type == REG_DWORD && data.size() == 4) {
        const auto byte = [&data](size_t i) { return static_cast<unsigned char>(data[i]); };
        std::snprintf(prefix, sizeof prefix, "dword:%08x",
                      byte(0) | byte(1) << 8 | byte(2) << 16 | static_cast<unsigned>(byte(3)) << 24);
        return text + prefix;
    }
    // REG_BINARY has its own short "hex:" prefix; every other type uses "hex(type):".
    if (type == REG_BINARY)
        return text + "hex:" + HexText(data);
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(type));
    return text + prefix + HexText(data);
}

}  // namespace

bool WineHive::Parse(std::string_view text) {
    // The header is checked before the hive is reset, so a text without it leaves the hive as it
    // was.
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    *this = WineHive{};
    const std::vector<std::string_view> lines = Lines(text);
    size_t line = 0;
    // The lines before the first one starting with '[' form the prelude, which is written back
    // unchanged.
    for (; line < lines.size() && (lines[line].empty() || lines[line][0] != '['); ++line) {
        prelude.append(lines[line]);
        prelude += '\n';
    }
    while (line < lines.size()) {
        // A section runs from its '[' line up to the next '[' line, blank lines included.
        const size_t header = line++;
        std::vector<std::string_view> body;
        for (; line < lines.size() && (lines[line].empty() || lines[line][0] != '['); ++line)
            body.push_back(lines[line]);
        // The key path is unescaped from just after '[' up to ']'. at then points past ']', so the
        // tail holds the section's time.
        size_t at = 1;
        std::u16string path;
        if (!UnescapeWineText(lines[header], at, ']', path))
            return false;
        // Walk creates the key and any missing parents. Parents without a section of their own are
        // not put in order, so Text writes nothing for them.
        const size_t key = Walk(path, true);
        if (!ParseSection(key, lines[header].substr(at), body))
            return false;
        // The reference is taken only after Walk, which can grow keys and move its elements.
        Key& parsed = keys[key];
        // raw keeps the header and body lines exactly, so an unchanged section is written back as
        // it was read.
        parsed.raw.clear();
        for (size_t i = header; i < line; ++i) {
            parsed.raw.append(lines[i]);
            parsed.raw += '\n';
        }
        // A key whose section appears twice keeps its first place in order, but takes the later
        // section's contents.
        if (!parsed.section)
            order.push_back(key);
        parsed.section = true;
    }
    return true;
}

bool WineHive::ParseSection(size_t key, std::string_view tail,
                            const std::vector<std::string_view>& lines) {
    Key& parsed = keys[key];
    parsed.meta.clear();
    parsed.values.clear();
    parsed.written = 0;
    // The written time is the decimal number after ']' and any spaces: "] 123" gives 123, and no
    // digits give 0.
    size_t digits = tail.find_first_not_of(' ');
    if (digits != std::string_view::npos) {
        for (; digits < tail.size() && tail[digits] >= '0' && tail[digits] <= '9'; ++digits)
            parsed.written = parsed.written * 10 + (tail[digits] - '0');
    }
    bool continued = false;
    for (std::string_view line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A value line ending in a backslash goes on in the next line. That line is appended to
        // the value's text after a '\n', even when it is blank, until a line comes without a
        // trailing backslash.
        if (continued) {
            parsed.values.back().text += '\n';
            parsed.values.back().text.append(line);
            continued = !line.empty() && line.back() == '\\';
            continue;
        }
        // Blank lines between entries are dropped; Section writes one blank line after each
        // rebuilt section.
        if (line.empty())
            continue;
        // A line starting with '"' is a named value and one starting with '@' is the default
        // value. The whole line is kept as text, and only the name is unescaped here.
        if (line[0] == '"' || line[0] == '@') {
            WineValue value;
            if (line[0] == '"') {
                size_t at = 1;
                if (!UnescapeWineText(line, at, '"', value.name))
                    return false;
            }
            value.text = line;
            parsed.values.push_back(std::move(value));
            continued = line.back() == '\\';
        } else {
            // Any other line, such as "#time=" or "#class=", is kept as meta in file order.
            parsed.meta.emplace_back(line);
        }
    }
    return true;
}

// Descends from the root one backslash-separated name at a time. Empty names are skipped, so an
// empty path gives kRoot. With create, missing keys are appended without Touch, so they are not
// marked changed; without create, the first missing name gives kNone.
size_t WineHive::Walk(std::u16string_view path, bool create) {
    size_t key = kRoot;
    size_t start = 0;
    // The comparison uses <= so that the name after the last backslash is visited too.
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        const std::u16string_view name = path.substr(start, end - start);
        if (!name.empty()) {
            const size_t child = Find(key, name);
            if (child != kNone) {
                key = child;
            } else if (!create) {
                return kNone;
            } else {
                const size_t added = keys.size();
                keys.push_back(Key{});
                keys[added].name = name;
                keys[added].parent = key;
                keys[key].children.emplace(FoldedName(name), added);
                key = added;
            }
        }
        start = end + 1;
    }
    return key;
}

size_t WineHive::Find(size_t parent, std::u16string_view name) const {
    const auto& children = keys[parent].children;
    // The lookup is by folded name, so names that folding makes equal find the same child.
    const auto found = children.find(FoldedName(name));
    return found == children.end() ? kNone : found->second;
}

size_t WineHive::Add(size_t parent, std::u16string_view name) {
    // Unlike the keys Walk makes, an added key is stamped through Touch, so it gets a freshly
    // written section at the end of order.
    const size_t added = keys.size();
    keys.push_back(Key{});
    keys[added].name = name;
    keys[added].parent = parent;
    keys[parent].children.emplace(FoldedName(name), added);
    Touch(added);
    return added;
}

std::vector<size_t> WineHive::Children(size_t key) const {
    // Read from the map, so the subkeys come in folded-name order; removed keys are no longer in
    // it.
    std::vector<size_t> children;
    for (const auto& [folded, child] : keys[key].children)
        children.push_back(child);
    return children;
}

bool WineHive::HasChildren(size_t key) const {
    return !keys[key].children.empty();
}

std::u16string WineHive::ClassName(size_t key) const {
    // The first "#class=" meta line that unescapes gives the name, with at = 8 skipping
    // `#class="`. Without such a line the class is empty.
    for (const std::string& line : keys[key].meta) {
        if (line.rfind("#class=\"", 0) == 0) {
            size_t at = 8;
            std::u16string name;
            if (UnescapeWineText(line, at, '"', name))
                return name;
        }
    }
    return {};
}

void WineHive::Touch(size_t key) {
    Key& touched = keys[key];
    // Stamps the current Unix time and replaces every "#time=" line with one new line first in
    // meta. Marking the key changed makes Text rebuild the section, and a key without a section is
    // appended to order.
    touched.written = static_cast<int64_t>(std::time(nullptr));
    std::erase_if(touched.meta, [](const std::string& line) { return line.rfind("#time=", 0) == 0; });
    touched.meta.insert(touched.meta.begin(), TimeLine(touched.written));
    touched.changed = true;
    if (!touched.section)
        order.push_back(key);
    touched.section = true;
}

void WineHive::SetValue(size_t key, std::u16string_view name, DWORD type, std::string_view data) {
    std::string text = EncodeValue(name, type, data);
    const std::u16string folded = FoldedName(name);
    bool set = false;
    for (WineValue& value : keys[key].values) {
        if (FoldedName(value.name) == folded) {
            value.text = std::move(text);  // keeps its name's spelling and its place
            set = true;
            break;
        }
    }
    // A name not yet present is appended after the existing values.
    if (!set)
        keys[key].values.push_back({std::u16string(name), std::move(text)});
    Touch(key);
}

bool WineHive::DeleteValue(size_t key, std::u16string_view name) {
    const std::u16string folded = FoldedName(name);
    // Removes every value whose folded name matches. The key is stamped only when something was
    // removed, so a miss leaves the file text unchanged.
    const size_t removed = std::erase_if(keys[key].values, [&folded](const WineValue& value) {
        return FoldedName(value.name) == folded;
    });
    if (removed == 0)
        return false;
    Touch(key);
    return true;
}

void WineHive::Remove(size_t key) {
    Key& removed = keys[key];
    // The key stays in keys so every other index remains valid. It is only unlinked from its
    // parent and skipped by Text, and it is not stamped.
    removed.removed = true;
    removed.values.clear();
    keys[removed.parent].children.erase(FoldedName(removed.name));
}

bool WineHive::Decode(const WineValue& value, WineValueData& out) {
    std::string_view text = value.text;
    // The name part is skipped: quoted names are unescaped past their closing quote, and at = 1
    // steps over a '@'. After it must come '='.
    size_t at = 1;
    if (text.empty())
        return false;
    if (text[0] == '"') {
        std::u16string ignored;
        if (!UnescapeWineText(text, at, '"', ignored))
            return false;
    }
    if (at >= text.size() || text[at] != '=')
        return false;
    std::string data(text.substr(at + 1));
    // A long value goes on over lines ending in a backslash.
    for (size_t join; (join = data.find("\\\n")) != std::string::npos;) {
        // Leading spaces of the next line go with the backslash and newline, so "01,\\\n  02"
        // becomes "01,02".
        size_t next = join + 2;
        while (next < data.size() && data[next] == ' ')
            ++next;
        data.erase(join, next - join);
    }
    // Data without a prefix is REG_SZ; "str(n):" only sets the type for the text after it.
    out.type = REG_SZ;
    if (data.rfind("str(", 0) == 0) {
        const size_t close = data.find("):");
        if (close == std::string::npos || !IsHex(std::string_view(data).substr(4, close - 4)))
            return false;
        out.type = static_cast<DWORD>(std::stoul(data.substr(4, close - 4), nullptr, 16));
        data.erase(0, close + 2);
    }
    if (!data.empty() && data[0] == '"') {
        size_t start = 1;
        std::u16string wide;
        if (!UnescapeWineText(data, start, '"', wide))
            return false;
        // Quoted text is handed out in Windows-1252, with the terminator that EncodeValue dropped
        // added back.
        out.data = AnsiFromUtf16(wide);
        out.data += '\0';
        return true;
    }
    if (data.rfind("dword:", 0) == 0) {
        // Takes up to eight hex digits after "dword:"; the number is stored as its four bytes in
        // the machine's byte order.
        const std::string digits = data.substr(6, 8);
        if (!IsHex(digits))
            return false;
        const auto number = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
        out.type = REG_DWORD;
        out.data.assign(reinterpret_cast<const char*>(&number), 4);
        return true;
    }
    if (data.rfind("hex:", 0) == 0) {
        out.type = REG_BINARY;
        return ReadHexBytes(std::string_view(data).substr(4), out.data);
    }
    if (data.rfind("hex(", 0) == 0) {
        const size_t close = data.find("):");
        if (close == std::string::npos || !IsHex(std::string_view(data).substr(4, close - 4)))
            return false;
        out.type = static_cast<DWORD>(std::stoul(data.substr(4, close - 4), nullptr, 16));
        if (!ReadHexBytes(std::string_view(data).substr(close + 2), out.data))
            return false;
        // String types in hex form are UTF-16LE bytes and are converted to Windows-1252 text; a
        // terminator in the bytes stays.
        if (IsStringType(out.type))
            out.data = AnsiFromUtf16Bytes(out.data);
        return true;
    }
    return false;
}

std::string WineHive::Path(size_t key) const {
    // Names are joined by two backslash characters, as the file escapes them. A top-level key is
    // just its name and the root is empty: Software, then Classes, gives `Software\\Classes`.
    if (key == kRoot || keys[key].parent == kRoot)
        return key == kRoot ? std::string() : EscapeWineText(keys[key].name, "[]");
    return Path(keys[key].parent) + "\\\\" + EscapeWineText(keys[key].name, "[]");
}

std::string WineHive::Section(size_t key) const {
    const Key& section = keys[key];
    // The header holds the path and the written seconds; meta lines and values follow, then a
    // blank line.
    std::string text = "[" + Path(key) + "] " + std::to_string(section.written) + "\n";
    for (const std::string& line : section.meta)
        text += line + "\n";
    for (const WineValue& value : section.values)
        text += value.text + "\n";
    return text + "\n";
}

std::string WineHive::Text() const {
    std::string text = prelude;
    text.reserve(prelude.size() + order.size() * 160);
    for (const size_t key : order) {
        if (keys[key].removed)
            continue;
        // Changed sections are rebuilt, and all others are copied from raw as read.
        text += keys[key].changed ? Section(key) : keys[key].raw;
    }
    return text;
}

}  // namespace kes::registry
