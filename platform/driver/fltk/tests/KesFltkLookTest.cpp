#include <gtest/gtest.h>

#include "KesFltkLook.h"

namespace {

struct LabelCase {
    const char* ansi;
    KesFltkAmpersand ampersand;
    const char* label;
};

TEST(KesFltkLabel, ConvertsTextsAsEachControlShowsThem) {
    const LabelCase cases[] = {
        // '@' starts a symbol in fltk: a product name must show it as typed.
        {"Mail@Home 100%", KesFltkAmpersand::Prefix, "Mail@@Home 100%"},
        {"&Browse", KesFltkAmpersand::Mnemonic, "&Browse"},
        {"&Browse", KesFltkAmpersand::Prefix, "Browse"},
        {"Salt && Pepper", KesFltkAmpersand::Prefix, "Salt & Pepper"},
        {"Salt && Pepper", KesFltkAmpersand::Literal, "Salt && Pepper"},
        {"trailing &", KesFltkAmpersand::Prefix, "trailing "},
        {"Caf\xE9 \x80", KesFltkAmpersand::Literal, "Caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(KesFltkLabel(c.ansi, c.ampersand), c.label) << c.ansi;
}

TEST(KesFltkFontFor, ReadsTheCellOrTheEmHeight) {
    LOGFONTA title = {};
    title.lfHeight = 28;
    title.lfWeight = FW_BOLD;
    title.lfItalic = TRUE;
    const KesFltkFont cell = KesFltkFontFor(title);
    EXPECT_EQ(cell.size, 24);  // a cell of 28 pixels holds an em of about 24

    title.lfHeight = -11;
    EXPECT_EQ(KesFltkFontFor(title).size, 11);
    EXPECT_EQ(KesFltkFontFor(title).face, cell.face);

    LOGFONTA plain = {};
    EXPECT_EQ(KesFltkFontFor(plain).size, KesFltkDialogFont().size);
    EXPECT_NE(KesFltkFontFor(plain).face, cell.face);
}

TEST(KesFltkDialogFont, IsEightPointsAtNinetySixDotsPerInch) {
    EXPECT_EQ(KesFltkPixelsForPoints(8), 11);
    EXPECT_EQ(KesFltkDialogFont().size, 11);
}

}  // namespace
