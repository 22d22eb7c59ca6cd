#include <gtest/gtest.h>

#include "KesTextLines.h"

namespace {

bool Everything(wchar_t) {
    return true;
}
bool AsciiOnly(wchar_t c) {
    return c < 0x80;
}
bool Latin1Only(wchar_t c) {
    return c < 0x100;
}

TEST(TextLines, MnemonicIsTakenOutAndRemembered) {
    const struct {
        const char* text;
        const char* shown;
        int mnemonic;
    } cases[] = {
        {"&Next >", "Next >", 0},
        {"< &Back", "< Back", 2},
        {"Fish && &Chips", "Fish & Chips", 7},
        {"No mark", "No mark", -1},
        {"Trailing &", "Trailing &", -1},
    };
    for (const auto& c : cases) {
        const KesLabel label = KesStripMnemonic(c.text);
        EXPECT_EQ(label.text, c.shown) << c.text;
        EXPECT_EQ(label.mnemonic, c.mnemonic) << c.text;
    }
}

TEST(TextLines, WordsWrapAsAStaticWrapsThem) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(KesWrapWords("This program will install your screensaver", 20),
              (Lines{"This program will", "install your", "screensaver"}));
    // Line breaks, a trailing one showing no empty line, a word cut at the width.
    EXPECT_EQ(KesWrapWords("Sample Saver\n", 40), (Lines{"Sample Saver"}));
    EXPECT_EQ(KesWrapWords("one\r\n\ntwo", 40), (Lines{"one", "", "two"}));
    EXPECT_EQ(KesWrapWords("C:\\Program Files\\Sample", 8), (Lines{"C:\\Progr", "Files\\Sa"}));
    EXPECT_EQ(KesWrapWords("", 10), (Lines{""}));
    EXPECT_TRUE(KesWrapWords("anything", 0).empty());
}

TEST(TextLines, Windows1252ShowsInTheLocaleOrAsItsNearestAscii) {
    // "Café" with a euro sign, curly quotes, a dash and a trademark sign.
    const std::string text = "Caf\xE9 \x80 \x93x\x94 \x96 \x99\t";
    EXPECT_EQ(KesTerminalText(text, Everything), L"Caf\u00E9 \u20AC \u201Cx\u201D \u2013 \u2122 ");
    EXPECT_EQ(KesTerminalText(text, Latin1Only), L"Caf\u00E9 ? \"x\" - ? ");
    EXPECT_EQ(KesTerminalText(text, AsciiOnly), L"Caf? ? \"x\" - ? ");
    // One cell for each character, whatever the locale.
    EXPECT_EQ(KesTerminalText(text, AsciiOnly).size(), text.size());
}

}  // namespace
