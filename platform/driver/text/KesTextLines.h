// Texts of the model as a terminal shows them: the mnemonic's '&' taken out,
// words wrapped in a control's width, and Windows-1252 characters turned into
// the ones the terminal's locale can show, one cell each.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct KesLabel {
    std::string text;   // without the '&' marks; "&&" is one '&'
    int mnemonic = -1;  // the index of the underlined letter in text, or -1
};

KesLabel KesStripMnemonic(const std::string& ansi);

// The lines a left-aligned static shows in `width` cells: broken at "\n"
// ("\r\n" too) and between words; a word longer than the width is cut.
std::vector<std::string> KesWrapWords(const std::string& ansi, int width);

// One character for each of the text's: the Unicode form of each
// Windows-1252 character when the terminal can show it (canShow), else the
// nearest ASCII one ('"' for curly quotes, '-' for dashes, '?' otherwise).
// Control characters become blanks.
std::wstring KesTerminalText(const std::string& ansi, const std::function<bool(wchar_t)>& canShow);
