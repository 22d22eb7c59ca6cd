/*
 * Derives 8.3 short names for the entries of host folders, in one of two schemes picked per call
 * by whether a Wine prefix is set. Without a prefix, names follow the Windows "~N" scheme:
 * ShortNamesIn lists a folder's entries in byte order, reserves every name that is already 8.3,
 * and gives each other name the smallest free number in turn. With a prefix, each name is
 * converted from Windows-1252 to UTF-16, checked against Wine's 8.3 rule and hashed, so no folder
 * has to be read. ShortNameOf ties the two together.
 */
#include "KesShortNames.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "KesAnsiText.h"
#include "KesMachine.h"

namespace kes::kernel32 {
namespace {

// Any byte with the high bit set is accepted as it is; space and '.' are not accepted here because
// ShortCharacters drops them before asking.
bool IsShortNameCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9')) {
        return true;
    }
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// Example: "my file+x" becomes "MYFILE_X": the space is dropped, '+' becomes '_', and the letters
// are upper-cased.
std::string ShortCharacters(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '.') {
            out += IsShortNameCharacter(c) ? UpperAnsi(c) : '_';
        }
    }
    return out;
}

std::string Candidate(std::string_view ansiName, unsigned number) {
    std::string_view name = ansiName;
    while (!name.empty() && name.front() == '.') {
        name.remove_prefix(1);
    }
    // Leading dots are stripped first, so ".profile" keeps "PROFILE" as its base; only the last
    // dot starts the extension, and the earlier ones are dropped with the spaces.
    const size_t dot = name.rfind('.');
    const std::string base = ShortCharacters(name.substr(0, dot));
    const std::string extension =
        dot == std::string_view::npos ? "" : ShortCharacters(name.substr(dot + 1));
    const std::string tail = "~" + std::to_string(number);
    // The base is cut so that base plus tail fits 8 characters. Example: "Long File Name.html"
    // with 1 gives "LONGFI~1.HTM"; with 123 the tail "~123" leaves 4 characters of base.
    std::string shortName = base.substr(0, std::min<size_t>(6, 8 - tail.size())) + tail;
    if (!extension.empty()) {
        shortName += "." + extension.substr(0, 3);
    }
    return shortName;
}

// Wine's rule for a prefix: a name is its own short name when it is a legal
// 8.3 name of ASCII characters; any other gets the first four characters of
// its base (upper case, characters a short name cannot hold as '_'), '~',
// three characters of a hash of the whole name (letter case aside) and the
// first three characters of its extension. No number is handed out, so the
// short name depends on the name alone, as Wine resolves it.
bool IsWineDosCharacter(char16_t c) {
    return c < 0x80 && c >= 0x20 &&
           std::u16string_view(u"*?<>|\"+=,;[] :/\\").find(c) == std::u16string_view::npos;
}

// A character the hashed name keeps (others become '_').
bool IsWineHashedCharacter(char16_t c) {
    return IsWineDosCharacter(c) && c != u'~' && c != u'.';
}

// The rule is 1 to 12 characters and at most one dot. A name that starts with a dot is legal only
// as "." or "..". Without a dot the name has at most 8 characters; with one, the base has at most
// 8 and the extension 1 to 3 (size - dot between 2 and 4).
bool IsWineLegalShortName(std::u16string_view name) {
    if (name.size() > 12 || name.empty()) {
        return false;
    }
    if (name[0] == u'.') {
        return name == u"." || name == u"..";
    }
    size_t dot = std::u16string_view::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == u'.') {
            if (dot != std::u16string_view::npos) {
                return false;
            }
            dot = i;
        } else if (!IsWineDosCharacter(name[i])) {
            return false;
        }
    }
    if (dot == std::u16string_view::npos) {
        return name.size() <= 8;
    }
    return dot <= 8 && name.size() - dot > 1 && name.size() - dot < 5;
}

// Lower case as the hash sees it, for the letters of Windows-1252's range.
char16_t LowerForHash(char16_t c) {
    // 0xD7 is skipped because, inside the 0xC0–0xDE range, it is not one of the capitals that maps
    // to a small letter 0x20 higher.
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<char16_t>(c + 0x20);
    }
    return c;
}

char16_t UpperForShortName(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

std::string WineHashedName(std::u16string_view name) {
    uint16_t hash = 0xbeef;
    // Each step mixes one character with the next one shifted into the high byte; the last
    // character is folded in once more on its own.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        hash = static_cast<uint16_t>((hash << 3) ^ (hash >> 5) ^ LowerForHash(name[i]) ^
                                     (LowerForHash(name[i + 1]) << 8));
    }
    hash = static_cast<uint16_t>((hash << 3) ^ (hash >> 5) ^ LowerForHash(name.back()));
    // The extension starts at the last dot that is neither the first nor the last character, so a
    // leading or trailing dot starts none.
    size_t extension = std::u16string_view::npos;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == u'.') {
            extension = i;
        }
    }
    const auto shortCharacter = [](char16_t c) {
        return IsWineHashedCharacter(c) ? static_cast<char>(UpperForShortName(c)) : '_';
    };
    std::string shortName;
    // At most four characters are kept, stopping early at the extension dot. Example: "ab.html5"
    // keeps "AB".
    for (size_t i = 0; i < 4 && i < name.size() && i != extension; ++i) {
        shortName += shortCharacter(name[i]);
    }
    // Padding with '~' to five characters makes the base always 8 long: prefix, at least one '~',
    // then three hash characters, e.g. "AB~~~" plus the hash. IsAliasShaped relies on this shape.
    shortName.append(5 - shortName.size(), '~');
    constexpr std::string_view kHashCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    // Each of bits 10–14, 5–9 and 0–4 picks one of 32 characters; bit 15 of the hash is not used.
    shortName += kHashCharacters[(hash >> 10) & 0x1f];
    shortName += kHashCharacters[(hash >> 5) & 0x1f];
    shortName += kHashCharacters[hash & 0x1f];
    if (extension != std::u16string_view::npos) {
        shortName += '.';
        for (size_t i = extension + 1; i < name.size() && i <= extension + 3; ++i) {
            shortName += shortCharacter(name[i]);
        }
    }
    return shortName;
}

// The UTF-16 form of a Windows-1252 name.
std::u16string Utf16FromAnsi(std::string_view ansiName) {
    const std::string utf8 = machine::Utf8FromAnsi(ansiName);
    std::u16string wide;
    for (size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length; the loop takes 6 bits from each continuation
        // byte and stops at the end of the text if the sequence is cut short.
        const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (int k = 1; k < length && i + static_cast<size_t>(k) < utf8.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        }
        wide += static_cast<char16_t>(code);  // Windows-1252 lies in the basic plane
        i += static_cast<size_t>(length);
    }
    return wide;
}

bool OnPrefix() {
    return machine::Prefix() != nullptr;
}

// Windows-1252 names of a host folder's entries, in byte order.
std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // An error while listing ends the loop quietly, so the names read until then are still
    // returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        names.push_back(machine::AnsiFromUtf8(it->path().filename().native()));
    }
    // Sorting fixes the order in which the numbers are handed out, so the same folder contents
    // always give the same aliases.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool IsShortName(std::string_view ansiName) {
    if (OnPrefix()) {
        return IsWineLegalShortName(Utf16FromAnsi(ansiName));
    }
    // "." and ".." count as short and an empty name does not. The first dot splits the name, so
    // "a.b.c" fails because its extension "b.c" holds a '.'.
    if (ansiName.empty() || ansiName == "." || ansiName == "..") {
        return !ansiName.empty();
    }
    const size_t dot = ansiName.find('.');
    const std::string_view base = ansiName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? "" : ansiName.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        (dot != std::string_view::npos && extension.empty())) {
        return false;
    }
    const auto valid = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), IsShortNameCharacter);
    };
    return valid(base) && valid(extension);
}

bool IsAliasShaped(std::string_view ansiName) {
    if (!IsShortName(ansiName)) {
        return false;
    }
    const std::string_view base = ansiName.substr(0, ansiName.find('.'));
    const size_t tilde = base.rfind('~');
    if (OnPrefix()) {
        // This matches the Wine layout made by WineHashedName: '~' at index 4 or lower and exactly
        // three characters after it.
        return tilde != std::string_view::npos && tilde <= 4 && base.size() == tilde + 4;
    }
    // In the Windows form the base must end in '~' and one or more digits, e.g. "LONGFI~1".
    return tilde != std::string_view::npos && tilde + 1 < base.size() &&
           std::all_of(base.begin() + static_cast<std::ptrdiff_t>(tilde) + 1, base.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::map<std::string, std::string> ShortNamesIn(const std::filesystem::path& folder) {
    const std::vector<std::string> names = EntryNames(folder);
    if (OnPrefix()) {
        std::map<std::string, std::string> hashed;
        for (const std::string& name : names) {
            const std::u16string wide = Utf16FromAnsi(name);
            if (!IsWineLegalShortName(wide)) {
                // When two names upper-case to the same key, emplace keeps the first in byte
                // order.
                hashed.emplace(UpperAnsi(name), WineHashedName(wide));
            }
        }
        return hashed;
    }
    // Every existing 8.3 name is reserved first, so an alias never equals a real entry. Example:
    // if "LONGFI~1.HTM" exists, "Long File Name.html" gets "LONGFI~2.HTM". Each alias is also
    // reserved once handed out, so later names skip it.
    std::set<std::string> taken;
    for (const std::string& name : names) {
        if (IsShortName(name)) {
            taken.insert(UpperAnsi(name));
        }
    }
    std::map<std::string, std::string> shortNames;
    for (const std::string& name : names) {
        if (IsShortName(name)) {
            continue;
        }
        unsigned number = 1;
        while (taken.count(Candidate(name, number)) != 0) {
            ++number;
        }
        const std::string shortName = Candidate(name, number);
        taken.insert(shortName);
        shortNames.emplace(UpperAnsi(name), shortName);
    }
    return shortNames;
}

std::string ShortNameOf(const std::filesystem::path& folder, std::string_view ansiName) {
    if (IsShortName(ansiName)) {
        return std::string(ansiName);
    }
    if (OnPrefix()) {
        return WineHashedName(Utf16FromAnsi(ansiName));
    }
    const auto shortNames = ShortNamesIn(folder);
    const auto found = shortNames.find(UpperAnsi(ansiName));
    // A name that is not among the folder's entries gets number 1 without checking for clashes.
    return found != shortNames.end() ? found->second : Candidate(ansiName, 1);
}

}  // namespace kes::kernel32
