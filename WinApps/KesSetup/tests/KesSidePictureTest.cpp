// Bitmap resource 108 and the standard palette it is drawn with.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "KesDIB.h"
#include "KesSideBitmap.h"
#include "KesSidePicture.h"
#include "KesStandardPalette.h"

namespace {

uint32_t Le32(const unsigned char* bytes) {
    // The top byte is made unsigned before shifting, so a value of 128 or more does not overflow a
    // signed int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// An independent RLE8 decoder: rows bottom-up, encoded runs, escapes for end
// of line, end of bitmap, delta and absolute runs. Fails the test on bytes
// that run past the data.
std::vector<uint8_t> DecodeRle8(const unsigned char* bits, size_t size, int width, int height) {
    // Output is top-down and row-major, width times height, with every pixel starting as index 0;
    // each bottom-up row is mapped with height - 1 - row.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 0);
    size_t i = 0;
    int x = 0;
    int row = 0;  // counted from the bottom
    // Writes outside the picture fail the test and are dropped, but x still advances.
    auto put = [&](uint8_t index) {
        EXPECT_LT(x, width);
        EXPECT_LT(row, height);
        if (x < width && row < height)
            pixels[static_cast<size_t>(height - 1 - row) * width + x] = index;
        ++x;
    };
    // Each step reads a pair: a count and a value, or 0 and an escape code.
    while (i + 1 < size) {
        const uint8_t count = bits[i];
        const uint8_t value = bits[i + 1];
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count; ++k)
                put(value);
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return pixels;
        } else if (value == 2) {
            x += bits[i];
            row += bits[i + 1];
            i += 2;
        } else {
            for (int k = 0; k < value; ++k)
                put(bits[i + k]);
            i += (value + 1) & ~1;
        }
    }
    // The data ran out before escape 1.
    ADD_FAILURE() << "no end-of-bitmap escape";
    return pixels;
}

}  // namespace

TEST(KesSidePicture, ResourceIsWhatTheGeneratorMakes) {
    const std::vector<uint8_t> generated = KesSidePictureDib();
    // The size and every byte must match the generator's output.
    ASSERT_EQ(generated.size(), kSideBitmapSize);
    EXPECT_EQ(0, std::memcmp(generated.data(), kSideBitmap, kSideBitmapSize))
        << "regenerate res/KesSideBitmap.cpp with kes_make_side_bitmap";
}

TEST(KesSidePicture, HeaderDescribesAn8BitRle8PictureWithTheStandardColours) {
    // Offsets into the BITMAPINFOHEADER: 0 is header size, 4 width, 8 height, 14 bit count, 16
    // compression, 20 image size, 32 colours used.
    EXPECT_EQ(40u, Le32(kSideBitmap));
    EXPECT_EQ(93u, Le32(kSideBitmap + 4));
    EXPECT_EQ(231u, Le32(kSideBitmap + 8));  // positive: bottom-up
    EXPECT_EQ(8, kSideBitmap[14]);
    EXPECT_EQ(1u, Le32(kSideBitmap + 16));  // BI_RLE8
    // The image size is what remains after the 40-byte header and the 1024-byte table of 256
    // four-byte entries.
    EXPECT_EQ(kSideBitmapSize - 40 - 1024, Le32(kSideBitmap + 20));
    EXPECT_EQ(256u, Le32(kSideBitmap + 32));
    for (int i = 0; i < kStandardPaletteSize; ++i) {
        // Table entries are stored blue, green, red, reserved, while palette rows are red, green,
        // blue.
        const unsigned char* quad = kSideBitmap + 40 + 4 * i;
        EXPECT_EQ(kStandardPalette[i][0], quad[2]) << i;
        EXPECT_EQ(kStandardPalette[i][1], quad[1]) << i;
        EXPECT_EQ(kStandardPalette[i][2], quad[0]) << i;
        EXPECT_EQ(0, quad[3]) << i;
    }
}

TEST(KesSidePicture, BitsDecodeToThePicture) {
    // The bits start at 1064, just past the header and the table.
    const std::vector<uint8_t> pixels = DecodeRle8(kSideBitmap + 1064, kSideBitmapSize - 1064,
                                                   kSidePictureWidth, kSidePictureHeight);
    int wrong = 0;
    for (int y = 0; y < kSidePictureHeight; ++y)
        for (int x = 0; x < kSidePictureWidth; ++x)
            wrong +=
                pixels[static_cast<size_t>(y) * kSidePictureWidth + x] != KesSidePicturePixel(x, y);
    EXPECT_EQ(0, wrong);
    // Sky at the top, lake at the bottom, sun in between.
    EXPECT_EQ(82, pixels[0]);
    EXPECT_EQ(88, pixels.back());
    EXPECT_EQ(125, KesSidePicturePixel(58, 96));
}

TEST(KesStandardPalette, SystemColoursAndFixedEntries) {
    struct Case {
        int index;
        unsigned char red, green, blue;
    };
    const Case cases[] = {
        {0, 0, 0, 0},         {1, 128, 0, 0},       {7, 192, 192, 192},   {8, 192, 220, 192},
        {9, 164, 200, 240},   {10, 16, 16, 16},     {29, 240, 240, 240},  {30, 192, 0, 0},
        {31, 24, 8, 8},       {54, 255, 240, 240},  {55, 0, 192, 0},      {80, 0, 0, 192},
        {104, 240, 240, 255}, {105, 8, 24, 24},     {106, 224, 255, 255}, {107, 192, 192, 0},
        {108, 40, 40, 8},     {128, 255, 255, 240}, {129, 192, 0, 192},   {151, 255, 240, 255},
        {152, 0, 192, 192},   {173, 240, 255, 255}, {174, 8, 16, 24},     {186, 255, 152, 255},
        {190, 255, 208, 255}, {196, 208, 255, 255}, {221, 240, 248, 255}, {222, 128, 80, 80},
        {232, 232, 184, 184}, {233, 80, 128, 80},   {242, 255, 255, 128}, {244, 184, 232, 184},
        {245, 240, 128, 0},   {246, 255, 251, 240}, {247, 160, 160, 164}, {248, 128, 128, 128},
        {249, 255, 0, 0},     {252, 0, 0, 255},     {255, 255, 255, 255},
    };
    // Palette rows hold red, green, blue.
    for (const Case& c : cases) {
        EXPECT_EQ(c.red, kStandardPalette[c.index][0]) << c.index;
        EXPECT_EQ(c.green, kStandardPalette[c.index][1]) << c.index;
        EXPECT_EQ(c.blue, kStandardPalette[c.index][2]) << c.index;
    }
    // Greys are grey.
    for (int i = 10; i <= 29; ++i) {
        EXPECT_EQ(kStandardPalette[i][0], kStandardPalette[i][1]) << i;
        EXPECT_EQ(kStandardPalette[i][1], kStandardPalette[i][2]) << i;
    }
}

TEST(KesDIB, BitsFollowTheColourTable) {
    struct Case {
        uint32_t colorsUsed;
        uint16_t bitCount;
        ptrdiff_t offset;
    };
    // The offset is 40 plus the table: colours used when nonzero, otherwise 2 to the bit count
    // entries for 8 bits or fewer, at 4 bytes each. 16 colours give 64 bytes, 4 bits give 16
    // entries or 64 bytes, 1 bit gives 2 entries or 8 bytes; 24 and 32 bits have no table.
    const Case cases[] = {
        {0, 8, 40 + 1024},                               // a full table for 8 bits
        {16, 8, 40 + 64},                                // only the colours used
        {0, 4, 40 + 64},   {0, 1, 40 + 8}, {0, 24, 40},  // no table
        {0, 32, 40},
    };
    for (const Case& c : cases) {
        // A zeroed header with only the size, bit count and colours used set; alignas keeps the
        // 32-bit fields aligned.
        alignas(4) unsigned char dib[1064] = {};
        dib[0] = 40;
        std::memcpy(dib + 14, &c.bitCount, 2);
        std::memcpy(dib + 32, &c.colorsUsed, 4);
        KesDIB view;
        view.Attach(dib);
        EXPECT_EQ(c.offset, view.GetBits() - dib) << c.bitCount << " bits, " << c.colorsUsed;
        // The header is the attached buffer itself.
        EXPECT_EQ(static_cast<const void*>(dib), view.GetHeader());
    }
}
