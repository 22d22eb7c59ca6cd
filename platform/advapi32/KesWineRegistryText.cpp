/*
 * Converts between the Windows-1252 text of the registry calls and the UTF-16 of Wine's registry
 * files, folds names for matching, and escapes and unescapes the quoted texts of those files. Both
 * conversions go through UTF-8 using machine's converters and hand-code only the UTF-8 to UTF-16
 * step. EscapeWineText and UnescapeWineText undo each other for what the escaper writes, since
 * every character it does not write plainly comes out as a backslash pair or a four-digit \x
 * escape.
 */
#include "KesWineRegistryText.h"

#include <cstdio>

#include "KesMachine.h"

namespace kes::registry {
namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character, which
// ends a \x escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Maps the letter after a backslash: the C control escapes give their codes, and any other
// character, quote and backslash included, stands for itself.
char16_t Escaped(char c) {
    switch (c) {
    case 'a': return 0x07;
    case 'b': return 0x08;
    case 'e': return 0x1b;
    case 'f': return 0x0c;
    case 'n': return 0x0a;
    case 'r': return 0x0d;
    case 't': return 0x09;
    case 'v': return 0x0b;
    default: return static_cast<unsigned char>(c);
    }
}

}  // namespace

std::u16string Utf16FromAnsi(std::string_view ansi) {
    const std::string utf8 = machine::Utf8FromAnsi(ansi);
    std::u16string wide;
    // Each ANSI byte gives at most one UTF-16 unit, so this reserve covers the whole result.
    wide.reserve(ansi.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Decodes the UTF-8 by hand: lead bytes below 0x80 take one byte, below 0xE0 two, else
        // three, and no four-byte form is looked for. Example: E2 82 AC has lead 0xE2, so the
        // length is 3 and the start is 0x2; then (0x2<<6)|0x02 = 0x82 and (0x82<<6)|0x2C = 0x20AC.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;  // 1252 is in the basic plane
        char32_t code = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
        // A sequence cut off at the end keeps the bits it has, because the loop stops at the end
        // of the text.
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        wide += static_cast<char16_t>(code);
        i += length;
    }
    return wide;
}

std::string AnsiFromUtf16(std::u16string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    // Encodes each unit as UTF-8 in one to three bytes; lone surrogate halves have no UTF-8 form.
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            utf8 += static_cast<char>(unit);
        } else if (unit < 0x800) {
            utf8 += static_cast<char>(0xC0 | (unit >> 6));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit < 0xE000) {
            utf8 += '?';  // half of a pair: outside Windows-1252 anyway
        } else {
            utf8 += static_cast<char>(0xE0 | (unit >> 12));
            utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return machine::AnsiFromUtf8(utf8);
}

std::u16string FoldedName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        // Lower-case ASCII and the Latin-1 lower-case letters 0xE0 to 0xFE move down by 0x20,
        // except 0xF7, which is no letter. U+0161, U+0153 and U+017E sit one above their capitals,
        // and U+00FF's capital is U+0178.
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
            c = static_cast<char16_t>(c - 0x20);
        else if (c == 0x0161 || c == 0x0153 || c == 0x017E)
            c = static_cast<char16_t>(c - 1);
        else if (c == 0x00FF)
            c = 0x0178;
    }
    return folded;
}

std::string EscapeWineText(std::u16string_view text, std::string_view delimiters) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        // A backslash is always escaped, and so are the given delimiters, though only ASCII ones
        // can match. Example with "[]": "a]b" becomes "a\]b", and U+00E9 becomes "\x00e9".
        if (c == u'\\' || (c < 0x80 && delimiters.find(static_cast<char>(c)) != std::string::npos)) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Always four digits, so that a hex digit after it is not read as part of it.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%04x", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out;
}

// Returns true just after the end character. Running out of text, including a backslash as the
// last byte, gives false, with out holding what was read so far.
bool UnescapeWineText(std::string_view text, size_t& at, char end, std::u16string& out) {
    out.clear();
    while (at < text.size()) {
        const char c = text[at++];
        if (c == end)
            return true;
        if (c != '\\') {
            // The files are ASCII; a stray byte is taken as it is.
            out += static_cast<char16_t>(static_cast<unsigned char>(c));
            continue;
        }
        if (at >= text.size())
            return false;
        const char next = text[at++];
        if (next == 'x') {
            unsigned value = 0;
            int digits = 0;
            // Reads at most four hex digits, so "\x00e9a" gives U+00E9 and then 'a'; "\x" followed
            // by no digit gives a plain 'x'.
            for (; digits < 4 && at < text.size() && HexDigit(text[at]) >= 0; ++digits)
                value = value * 16 + static_cast<unsigned>(HexDigit(text[at++]));
            out += digits == 0 ? u'x' : static_cast<char16_t>(value);
        } else if (next >= '0' && next <= '7') {
            unsigned value = static_cast<unsigned>(next - '0');
            // Octal takes at most three digits: "\101" gives 65, and the largest, 0777, still fits
            // a UTF-16 unit.
            for (int digits = 1; digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7';
                 ++digits)
                value = value * 8 + static_cast<unsigned>(text[at++] - '0');
            out += static_cast<char16_t>(value);
        } else {
            out += Escaped(next);
        }
    }
    return false;
}

}  // namespace kes::registry
