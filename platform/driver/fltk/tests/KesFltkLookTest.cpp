/*
 * Checks the look's text and font helpers: KesFltkLabel turns Windows-1252 into UTF-8 and doubles
 * '@', KesFltkWithoutMnemonics drops the '&' marks as a static does, and KesFltkFontFor maps a
 * LOGFONTA to an fltk face and pixel size. A positive lfHeight is read as the cell height, a
 * negative one as the em height, and zero as the dialog font's size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "KesFltkClassicDraw.h"
#include "KesFltkLook.h"

namespace {

// text is the input, shown the expected result.
struct TextCase {
    const char* text;
    const char* shown;
};

TEST(KesFltkLabel, ConvertsToUtf8AndKeepsAtSignsLiteral) {
    // Bytes above 0x7F come out as multi-byte UTF-8 sequences; "&&" passes through a label
    // unchanged.
    const TextCase cases[] = {
        // '@' starts a symbol in fltk: a product name must show it as typed.
        {"Mail@Home 100%", "Mail@@Home 100%"},
        {"Salt && Pepper", "Salt && Pepper"},
        {"Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(KesFltkLabel(c.text), c.shown) << c.text;
}

TEST(KesFltkWithoutMnemonics, ShowsTheTextAStaticShows) {
    // "&&" shows one '&', a lone '&' marks the next letter and is dropped, so "&&&Next" becomes
    // "&Next" and a trailing '&' vanishes.
    const TextCase cases[] = {
        {"&Browse", "Browse"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"trailing &", "trailing "},
        {"&&&Next", "&Next"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(KesFltkWithoutMnemonics(c.text), c.shown) << c.text;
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

    // A zeroed LOGFONTA takes the dialog font's size and a face other than the bold italic one
    // above.
    LOGFONTA plain = {};
    EXPECT_EQ(KesFltkFontFor(plain).size, KesFltkDialogFont().size);
    EXPECT_NE(KesFltkFontFor(plain).face, cell.face);
}

TEST(KesFltkFontFor, ShowsTheHeadingsFaceNarrow) {
    LOGFONTA heading = {};
    heading.lfHeight = 24;
    heading.lfWeight = FW_BOLD;
    // "Ariel" gets a face of its own, bold or normal, at the same size as "Arial".
    std::strcpy(heading.lfFaceName, "Ariel");
    LOGFONTA sans = heading;
    std::strcpy(sans.lfFaceName, "Arial");
    EXPECT_EQ(KesFltkFontFor(heading).size, KesFltkFontFor(sans).size);
    EXPECT_NE(KesFltkFontFor(heading).face, KesFltkFontFor(sans).face);
    heading.lfWeight = FW_NORMAL;
    EXPECT_NE(KesFltkFontFor(heading).face, KesFltkFontFor(sans).face);
}

TEST(KesFltkFontFor, ShowsMsSansSerifAsNarrowAsThePlatformDoes) {
    LOGFONTA dialog = {};
    dialog.lfHeight = -11;  // 8 points at 96 dots per inch
    std::strcpy(dialog.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(KesFltkFontFor(dialog).size, 10);
    EXPECT_EQ(KesFltkDialogFont().size, 10);
    EXPECT_EQ(KesFltkDialogFont().face, KesFltkFontFor(dialog).face);
    std::strcpy(dialog.lfFaceName, "Arial");
    // Arial at -11 gets 11 pixels, which is also what 8 points give: 8 * 96 / 72 is about 10.7,
    // rounded to 11; MS Sans Serif at the same height gets 10.
    EXPECT_EQ(KesFltkFontFor(dialog).size, 11);
    EXPECT_EQ(KesFltkPixelsForPoints(8), 11);
}

}  // namespace
