// Windows-1252 text helpers shared by the kernel calls: case folding as the
// system's file names compare, and the conversions at the host boundary.
#pragma once

#include <string>
#include <string_view>

namespace kes::kernel32 {

// The upper-case form of a Windows-1252 character (letters with accents too).
char UpperAnsi(char c);
std::string UpperAnsi(std::string_view text);
bool EqualNoCaseAnsi(std::string_view a, std::string_view b);

bool IsValidUtf8(std::string_view text);

// The Windows-1252 form of UTF-8 text; false when the text is no UTF-8 or
// holds a character that Windows-1252 cannot show.
bool ExactAnsiFromUtf8(std::string_view utf8, std::string& ansi);

// The Unicode code point of a Windows-1252 character.
char32_t UnicodeFromAnsi(char c);
// The Windows-1252 character of a code point; false when the code page has none.
bool AnsiFromUnicode(char32_t codePoint, char& ansi);

// Appends the UTF-8 form of Windows-1252 text, as machine::Utf8FromAnsi gives it.
void AppendUtf8FromAnsi(std::string& out, std::string_view ansi);

}  // namespace kes::kernel32
