/*
 * Converts between Windows-1252 and UTF-8 or single code points, and folds Windows-1252 case.
 * Bytes below 0x80 and from 0xA0 up equal their code points; only 0x80..0x9F go through the
 * 32-entry table, in both directions. DecodeUtf8 is the one UTF-8 reader: the validator and the
 * three UTF-8-to-ANSI converters loop over it. The converters differ only in what they do with a
 * malformed sequence or an unmappable code point: fail, or write '?'.
 */
#include "KesAnsiText.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "KesMachine.h"

namespace kes::kernel32 {
namespace {

// Unicode code points of Windows-1252 bytes 0x80..0x9F. The five bytes that the
// code page leaves unassigned map to the C1 controls of the same value, so that
// every byte survives a round trip.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Example: byte 0x93 reads kHighControls[0x13], which is 0x201C; byte 0xE9 comes back as 0xE9.
char32_t CodePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

// '?' for code points that Windows-1252 cannot show.
char AnsiOf(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    // The index found gives back the byte: 0x201C at index 0x13 returns 0x93.
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// Writes one to three bytes, enough for every value CodePointOf gives, none of which exceeds
// 0xFFFF. Example: 0x20AC gives 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[pos]; returns its length, 0 when malformed
// (overlong forms, surrogates and truncated sequences included).
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t& cp) {
    // pos must be below text.size(), because the lead byte is read without a check.
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence whose continuation bytes would run past the end is malformed, so nothing beyond
    // the text is read.
    if (pos + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms fail the per-length minimum. Example: 0xC0 0x80 decodes to 0, which is below
    // 0x80, so the result is 0; 0xC3 0xA9 decodes to 0xE9 and returns 2.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

char32_t UnicodeFromAnsi(char c) {
    return CodePointOf(static_cast<unsigned char>(c));
}

bool AnsiFromUnicode(char32_t codePoint, char& ansi) {
    ansi = AnsiOf(codePoint);
    // AnsiOf also answers '?' when it finds no match, so '?' counts as success only when the code
    // point itself was '?'.
    return ansi != '?' || codePoint == U'?';
}

char UpperAnsi(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') {
        return static_cast<char>(byte - 0x20);
    }
    // Lower-case accented letters 0xE0..0xFE sit 0x20 above their capitals; 0xF7 is left as it is,
    // since 0xD7 is not its capital.
    if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) {
        return static_cast<char>(byte - 0x20);
    }
    // The four lower-case letters outside that run have their capitals in the 0x80..0x9F block;
    // every other byte comes back unchanged.
    switch (byte) {
    case 0x9A:
        return static_cast<char>(0x8A);  // s caron
    case 0x9C:
        return static_cast<char>(0x8C);  // oe
    case 0x9E:
        return static_cast<char>(0x8E);  // z caron
    case 0xFF:
        return static_cast<char>(0x9F);  // y diaeresis
    default:
        return c;
    }
}

std::string UpperAnsi(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = UpperAnsi(c);
    }
    return out;
}

// The sizes must match first, then each byte is folded: 0xE9 and 0xC9 compare equal, as do 'a' and
// 'A'.
bool EqualNoCaseAnsi(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperAnsi(a[i]) != UpperAnsi(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, pos, cp);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

bool ExactAnsiFromUtf8(std::string_view utf8, std::string& ansi) {
    ansi.clear();
    ansi.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(utf8, pos, cp);
        // Stops at the first malformed sequence or unmappable character; ansi then holds the bytes
        // converted before it.
        const char byte = length == 0 ? '?' : AnsiOf(cp);
        if (length == 0 || (byte == '?' && cp != U'?')) {
            return false;
        }
        ansi += byte;
        pos += length;
    }
    return true;
}

void AppendUtf8FromAnsi(std::string& out, std::string_view ansi) {
    out.reserve(out.size() + ansi.size());
    // Paths are mostly ASCII, which both encodings spell alike: whole runs
    // of it are copied at once.
    size_t at = 0;
    // Example: "ab\xE9" copies "ab" in one append, then writes 0xE9 as 0xC3 0xA9.
    while (at < ansi.size()) {
        const auto notAscii =
            std::find_if(ansi.begin() + static_cast<ptrdiff_t>(at), ansi.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        const auto end = static_cast<size_t>(notAscii - ansi.begin());
        out.append(ansi.substr(at, end - at));
        if (end == ansi.size()) {
            break;
        }
        AppendUtf8(out, CodePointOf(static_cast<unsigned char>(ansi[end])));
        at = end + 1;
    }
}

}  // namespace kes::kernel32

namespace kes::machine {

std::string Utf8FromAnsi(std::string_view ansi) {
    std::string out;
    kernel32::AppendUtf8FromAnsi(out, ansi);
    return out;
}

std::string AnsiFromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const size_t length = kernel32::DecodeUtf8(utf8, pos, cp);
        if (length == 0) {
            // Unlike the exact converters, a malformed byte costs one '?' and only one byte of
            // input, so a truncated 0xE2 0x82 at the end gives two '?'.
            out += '?';
            ++pos;
        } else {
            out += kernel32::AnsiOf(cp);
            pos += length;
        }
    }
    return out;
}

bool AnsiFromUtf8Exact(std::string_view utf8, std::string& ansi) {
    // Checks as ExactAnsiFromUtf8 does; on false, ansi keeps the bytes converted before the
    // failure.
    ansi.clear();
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        const size_t length = kernel32::DecodeUtf8(utf8, pos, cp);
        if (length == 0) {
            return false;
        }
        const char byte = kernel32::AnsiOf(cp);
        if (byte == '?' && cp != U'?') {
            return false;
        }
        ansi += byte;
        pos += length;
    }
    return true;
}

}  // namespace kes::machine
