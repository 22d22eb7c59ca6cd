/*
 * Prepares the model's texts for character cells. KesStripMnemonic removes the '&' marks and
 * records the first marked letter. KesWrapWords breaks text into lines that fit a width.
 * KesTerminalText maps each Windows-1252 byte to exactly one wide character, so a string's length
 * stays its width in cells.
 */
#include "KesTextLines.h"

#include <algorithm>

#include "KesAnsiText.h"

namespace {

// An ASCII stand-in that keeps the text's width: one cell for one character.
wchar_t AsciiStandIn(char32_t codePoint) {
    switch (codePoint) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x2039:
    case 0x203A:
    case 0xB4:
        return L'\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0xAB:
    case 0xBB:
        return L'"';
    case 0x2013:
    case 0x2014:
    case 0xAD:
        return L'-';
    case 0x2022:
    case 0xB7:
        return L'*';
    case 0xA0:
        return L' ';
    default:
        return L'?';
    }
}

}  // namespace

KesLabel KesStripMnemonic(const std::string& ansi) {
    KesLabel label;
    for (size_t i = 0; i < ansi.size(); ++i) {
        // A lone '&' at the end is kept as text. "&&" gives one '&' and is not a mnemonic. Only
        // the first marked letter counts, so "Save &As" gives "Save As" with mnemonic 5.
        if (ansi[i] == '&' && i + 1 < ansi.size()) {
            ++i;
            if (ansi[i] != '&' && label.mnemonic < 0)
                label.mnemonic = static_cast<int>(label.text.size());
        }
        label.text += ansi[i];
    }
    return label;
}

std::vector<std::string> KesWrapWords(const std::string& ansi, int width) {
    std::vector<std::string> lines;
    if (width <= 0)
        return lines;
    const size_t room = static_cast<size_t>(width);
    // The list starts with one empty paragraph, so text with no breaks is one paragraph, and empty
    // text gives one empty line.
    std::vector<std::string> paragraphs(1);
    for (const char c : ansi) {
        if (c == '\n')
            paragraphs.emplace_back();
        else if (c != '\r')
            paragraphs.back() += c;
    }
    // A text that ends on a line break shows no empty line after it.
    if (paragraphs.size() > 1 && paragraphs.back().empty())
        paragraphs.pop_back();
    for (const std::string& paragraph : paragraphs) {
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            // Words are split at single spaces, so a run of spaces gives empty words. Each one
            // keeps one extra space where it fits.
            const size_t wordEnd = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string word = paragraph.substr(at, wordEnd - at);
            // For example, at width 10, "Install the files" gives "Install" (7 columns). Adding
            // "the" would make 11, so "Install" is pushed, and "the files" (9) fits on the next
            // line.
            if ((line.empty() ? word.size() : line.size() + 1 + word.size()) <= room) {
                line += (line.empty() ? "" : " ") + word;
            } else {
                if (!line.empty())
                    lines.push_back(line);
                // A word longer than the width is cut to the width. Its rest is dropped, not
                // carried over.
                line = word.substr(0, room);
            }
            at = wordEnd + 1;
        }
        // Each paragraph pushes its last line even when it is empty, so blank lines inside the
        // text remain.
        lines.push_back(line);
    }
    return lines;
}

std::wstring KesTerminalText(const std::string& ansi, const std::function<bool(wchar_t)>& canShow) {
    std::wstring shown;
    shown.reserve(ansi.size());
    for (const char c : ansi) {
        const char32_t codePoint = kes::kernel32::UnicodeFromAnsi(c);
        // C0 controls, DEL and the 0x80 to 0x9F range become blanks. canShow is asked only about
        // characters above ASCII.
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
            shown += L' ';
        else if (codePoint < 0x7F || canShow(static_cast<wchar_t>(codePoint)))
            shown += static_cast<wchar_t>(codePoint);
        else
            shown += AsciiStandIn(codePoint);
    }
    return shown;
}
