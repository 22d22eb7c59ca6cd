// The texts of Wine's registry files: names and strings are UTF-16, written
// with backslash escapes ("\\\\", "\\"", "\\x00e9"); the registry calls speak
// Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace kes::registry {

std::u16string Utf16FromAnsi(std::string_view ansi);
// Characters outside Windows-1252 become '?'.
std::string AnsiFromUtf16(std::u16string_view text);

// The form names are matched in: upper case for the letters Windows-1252
// holds, as the registry compares names.
std::u16string FoldedName(std::u16string_view name);

// The escaped text of a string; delimiters are the characters that end it in
// the file ("\"" for strings and value names, "[]" for key names).
std::string EscapeWineText(std::u16string_view text, std::string_view delimiters);

// Reads an escaped text from text[at] up to the first unescaped end
// character; at is left just past that character. False when there is none.
bool UnescapeWineText(std::string_view text, size_t& at, char end, std::u16string& out);

}  // namespace kes::registry
