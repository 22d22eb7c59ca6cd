// Fonts, palettes and their selection.
#include <gtest/gtest.h>

#include <cstring>

#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

using KesGdiObjects = KesHeadlessFixture;

TEST_F(KesGdiObjects, AFontKeepsItsDescriptionUntilDeleted) {
    // The face name is stored as given, whatever it names.
    HFONT font = CreateFontA(28, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Ariel");
    ASSERT_NE(font, nullptr);
    LOGFONTA description;
    // Filled with 0xAB so that a field GetObjectA left unwritten would not read as zero.
    std::memset(&description, 0xAB, sizeof description);
    EXPECT_EQ(GetObjectA(font, sizeof description, &description),
              static_cast<int>(sizeof description));
    EXPECT_EQ(description.lfHeight, 28);
    EXPECT_EQ(description.lfWeight, FW_BOLD);
    EXPECT_EQ(description.lfItalic, TRUE);
    EXPECT_STREQ(description.lfFaceName, "Ariel");
    EXPECT_TRUE(DeleteObject(font));
    // A second delete fails because the handle is gone from the table.
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_EQ(GetObjectA(font, sizeof description, &description), 0);

    const std::string longName(40, 'F');
    // A 40-character name is cut to LF_FACESIZE - 1 = 31 characters.
    HFONT cut = CreateFontA(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, longName.c_str());
    GetObjectA(cut, sizeof description, &description);
    EXPECT_EQ(std::strlen(description.lfFaceName), 31u);
    DeleteObject(cut);
}

TEST_F(KesGdiObjects, PalettesAreSelectedAndRealizedInADeviceContext) {
    // LOGPALETTE holds one entry itself, so three more make room for four.
    alignas(LOGPALETTE) BYTE storage[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)] = {};
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage);
    logical->palVersion = 0x300;
    logical->palNumEntries = 4;
    for (int i = 0; i < 4; ++i)
        logical->palPalEntry[i] = {static_cast<BYTE>(i), 0, 0, 0};
    HPALETTE palette = CreatePalette(logical);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[4] = {};
    // Start 1 with room for 10 copies entries 1 to 3, so entries[2] is entry 3, with red 3.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 10, entries), 3u);
    EXPECT_EQ(entries[2].peRed, 3);

    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    ASSERT_NE(dc, nullptr);
    const HPALETTE standard = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    // A fresh DC has the default palette selected, so the first selection returns it.
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), standard);
    EXPECT_EQ(RealizePalette(dc), 4u);
    EXPECT_EQ(SelectPalette(dc, standard, FALSE), palette);
    // The default palette has 20 entries.
    EXPECT_EQ(RealizePalette(dc), 20u);
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);  // the context is gone
    // RealizePalette fails the same way once the DC is gone.
    EXPECT_EQ(RealizePalette(dc), GDI_ERROR);
    DestroyWindow(window);

    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_FALSE(DeleteObject(standard));  // stock objects stay
    // Only version 0x300 is accepted.
    logical->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(logical), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

}  // namespace
