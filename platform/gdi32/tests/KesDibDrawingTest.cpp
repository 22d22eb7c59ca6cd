// DIB decoding and StretchDIBits. RLE8 decoding is compared with an
// independent decoder, ImageMagick's, reading the same bitmap from a .bmp file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "KesDibDecoder.h"
#include "KesHeadlessFixture.h"
#include "KesWindows.h"

namespace {

constexpr LONG kWidth = 9;
constexpr LONG kHeight = 6;

// A packed DIB: header, colour table, bits.
std::vector<BYTE> PackedDib(int bitCount, DWORD compression, const std::vector<BYTE>& bits,
                            LONG width, LONG height, DWORD colours) {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitCount);
    header.biCompression = compression;
    // biSizeImage is exactly the bits given, so the decoder's RLE limit ends where the data does.
    header.biSizeImage = static_cast<DWORD>(bits.size());
    header.biClrUsed = colours;
    std::vector<BYTE> dib(sizeof header);
    std::memcpy(dib.data(), &header, sizeof header);
    // An 8-bit table has biClrUsed entries, or 256 when that is 0. A 24-bit DIB has none, so its
    // bits follow the header directly.
    const DWORD tableSize = bitCount <= 8 ? (colours ? colours : 256) : 0;
    for (DWORD i = 0; i < tableSize; ++i) {
        // Entry i is stored as blue, green, red, reserved: blue i * 3, green 255 - i and red i,
        // each wrapped to a byte. Entry 7, for example, decodes to 0xFF07F815.
        const BYTE quad[4] = {static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i),
                              static_cast<BYTE>(i), 0};
        dib.insert(dib.end(), quad, quad + 4);
    }
    dib.insert(dib.end(), bits.begin(), bits.end());
    return dib;
}

// Every RLE8 escape: encoded runs, end of line, delta, absolute runs of odd
// and even length (with their padding), a run past the right edge, end of bitmap.
std::vector<BYTE> RleBits() {
    // Rows count up from the bottom of this bottom-up bitmap. Row 3 takes four absolute pixels,
    // then only five of the run of 20 before it reaches the right edge at x 9.
    return {3, 10, 2,  20, 0,  0,                 // row 0: encoded runs, end of line
            0, 3,  30, 31, 32, 0,  2,  40,        // row 1: absolute 3 (padded), encoded
            0, 2,  1,  1,                         // delta: 1 right, 1 up (x 5 -> 6, row 2)
            2, 50, 0,  0,                         // row 2 from x 6, end of line
            0, 4,  60, 61, 62, 63, 20, 70, 0, 0,  // row 3: absolute 4, a run past the edge
            4, 80, 0,  1,                         // row 4, then end of bitmap: row 5 untouched
            9, 99};                               // after the end: never read
}

std::vector<BYTE> BmpFile(const std::vector<BYTE>& dib) {
    // Puts a 14-byte file header before the packed DIB: the signature, the file size, a zero
    // reserved field and the offset of the bits.
    std::vector<BYTE> file = {'B', 'M'};
    const DWORD size = static_cast<DWORD>(14 + dib.size());
    // The bits offset assumes the 40-byte header and a full 256-entry table, as in an 8-bit DIB
    // with biClrUsed 0, which is how the RLE test builds it.
    const DWORD offset = 14 + 40 + 256 * 4;
    // Writes value little-endian, low byte first.
    auto put32 = [&file](DWORD value) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<BYTE>(value >> (8 * i)));
    };
    put32(size);
    put32(0);
    put32(offset);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

using KesDibDrawing = KesHeadlessFixture;

TEST_F(KesDibDrawing, Rle8DecodesLikeAnIndependentDecoder) {
    const std::vector<BYTE> dib = PackedDib(8, BI_RLE8, RleBits(), kWidth, kHeight, 0);
    KesImage ours;
    // With biClrUsed 0, the bits begin 40 + 1024 bytes into the packed DIB.
    ASSERT_TRUE(kes::gdi32::DecodeDib(*reinterpret_cast<const BITMAPINFO*>(dib.data()),
                                      dib.data() + 40 + 1024, ours));
    ASSERT_EQ(ours.width, kWidth);
    ASSERT_EQ(ours.height, kHeight);

    // Our own decode has already been checked above; only the comparison needs convert.
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::filesystem::path bmp = root / "rle8.bmp";
    const std::filesystem::path rgb = root / "rle8.rgb";
    const std::vector<BYTE> file = BmpFile(dib);
    KesWriteHostFile(bmp, std::string(file.begin(), file.end()));
    // The raw output is three bytes per pixel, red, green, blue, with rows top-down, which is the
    // same order as KesImage.
    const std::string command =
        "convert '" + bmp.string() + "' -depth 8 'rgb:" + rgb.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string theirs = KesReadHostFile(rgb);
    // That is 9 x 6 x 3 = 162 bytes.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(kWidth * kHeight * 3));

    int compared = 0;
    for (LONG y = 0; y < kHeight; ++y) {
        for (LONG x = 0; x < kWidth; ++x) {
            const uint32_t pixel = ours.pixels[static_cast<size_t>(y * kWidth + x)];
            // Pixels the RLE data skips stay transparent in our image, so how the other decoder
            // fills them is not compared.
            if ((pixel >> 24) == 0)
                continue;  // skipped by the bitmap: left to whatever is below
            const size_t at = static_cast<size_t>((y * kWidth + x) * 3);
            // Packs their red, green and blue into the opaque 0xFFRRGGBB form that DecodeDib
            // produces.
            const uint32_t expected = 0xFF000000u |
                                      (uint32_t{static_cast<BYTE>(theirs[at])} << 16) |
                                      (uint32_t{static_cast<BYTE>(theirs[at + 1])} << 8) |
                                      static_cast<BYTE>(theirs[at + 2]);
            EXPECT_EQ(pixel, expected) << x << "," << y;
            ++compared;
        }
    }
    // Rows 5 to 0: untouched, 4 pixels, all 9, 2 from x 6, 5, 5.
    EXPECT_EQ(compared, 0 + 4 + 9 + 2 + 5 + 5);
}

TEST_F(KesDibDrawing, HostileRle8DataIsClippedAndNeverReadPastItsSize) {
    const std::vector<std::vector<BYTE>> cases = {
        {255, 1, 255, 2, 0, 0},  // runs far past the right edge
        {0, 2, 255, 255, 7, 7},  // a delta out of the bitmap
        {0, 200, 1, 2},          // an absolute run longer than the data
        {0, 2, 5},               // a delta cut short
        {0}};                    // half a pair
    for (const auto& bits : cases) {
        // A 4 x 2 bitmap with two colours has an 8-byte table, so its bits start 40 + 8 bytes in.
        const std::vector<BYTE> dib = PackedDib(8, BI_RLE8, bits, 4, 2, 2);
        // The bits are copied alone, so that a read past their end is caught.
        const std::vector<BYTE> exact(dib.begin() + 40 + 8, dib.end());
        KesImage image;
        // Damaged data is clipped or cut short rather than refused, and the image still has all 4
        // x 2 pixels.
        EXPECT_TRUE(kes::gdi32::DecodeDib(*reinterpret_cast<const BITMAPINFO*>(dib.data()),
                                          exact.data(), image));
        EXPECT_EQ(image.pixels.size(), 8u);
    }
}

TEST_F(KesDibDrawing, UnsupportedOrDamagedHeadersAreRefused) {
    struct Case {
        int bits;
        DWORD compression;
        LONG width;
        LONG height;
    };
    // In order: 4 bits, a compression value other than BI_RGB or BI_RLE8, 24-bit RLE8, zero width,
    // zero height, a top-down RLE8 bitmap, a width of 100000, and 30000 x 30000. The bits,
    // biSizeImage and biClrUsed are the same in every case, so only the header differs.
    const Case cases[] = {
        {4, BI_RGB, 2, 2}, {8, 2, 2, 2},        {24, BI_RLE8, 2, 2},    {8, BI_RGB, 0, 2},
        {8, BI_RGB, 2, 0}, {8, BI_RLE8, 2, -2}, {8, BI_RGB, 100000, 2}, {8, BI_RGB, 30000, 30000}};
    const std::vector<BYTE> bits(64, 0);
    for (const Case& c : cases) {
        const std::vector<BYTE> dib = PackedDib(c.bits, c.compression, bits, c.width, c.height, 2);
        KesImage image;
        EXPECT_FALSE(kes::gdi32::DecodeDib(*reinterpret_cast<const BITMAPINFO*>(dib.data()),
                                           bits.data(), image))
            << c.bits << " " << c.compression << " " << c.width << "x" << c.height;
    }
}

// Draws into a visible 200 x 200 popup through its DC; the fixture's driver records the last
// picture painted into that window.
class KesStretchDIBits : public KesHeadlessFixture {
protected:
    void SetUp() override {
        KesHeadlessFixture::SetUp();
        window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        dc = GetDC(window);
    }
    void TearDown() override {
        ReleaseDC(window, dc);
        DestroyWindow(window);
        KesHeadlessFixture::TearDown();
    }
    HWND window = nullptr;
    HDC dc = nullptr;
};

TEST_F(KesStretchDIBits, BitsFollowTheColourTableOrTheHeader) {
    // 8 bits, biClrUsed 0: 256 colours, the bits 1064 bytes in; 24 bits: 40.
    const std::vector<BYTE> indexed = PackedDib(8, BI_RGB, {7, 9, 0, 0}, 2, 1, 0);
    ASSERT_EQ(indexed.size(), 1064u + 4u);
    // The return value 1 is srcHeight.
    ASSERT_EQ(
        StretchDIBits(dc, 5, 6, 2, 1, 0, 0, 2, 1, indexed.data() + 1064,
                      reinterpret_cast<const BITMAPINFO*>(indexed.data()), DIB_RGB_COLORS, SRCCOPY),
        1);
    const KesImage* image = driver->LastImage(window);
    ASSERT_NE(image, nullptr);
    // Index 7 reads table entry 7: red 7, green 248, blue 21. Index 9 reads red 9, green 246, blue
    // 27.
    EXPECT_EQ(image->pixels, (std::vector<uint32_t>{0xFF07F815u, 0xFF09F61Bu}));

    // Each 24-bit pixel is stored blue, green, red, so bytes 1, 2, 3 become 0xFF030201. The two
    // trailing zeros pad the row to 8 bytes.
    const std::vector<BYTE> direct = PackedDib(24, BI_RGB, {1, 2, 3, 4, 5, 6, 0, 0}, 2, 1, 0);
    ASSERT_EQ(direct.size(), 40u + 8u);
    ASSERT_EQ(
        StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, direct.data() + 40,
                      reinterpret_cast<const BITMAPINFO*>(direct.data()), DIB_RGB_COLORS, SRCCOPY),
        1);
    EXPECT_EQ(driver->LastImage(window)->pixels, (std::vector<uint32_t>{0xFF030201u, 0xFF060504u}));
}

TEST_F(KesStretchDIBits, TheSourceRectangleCountsFromTheBottomAndIsStretched) {
    // 2 x 2, bottom-up: the stored first row (indices 1, 2) is the lower one.
    const std::vector<BYTE> dib = PackedDib(8, BI_RGB, {1, 2, 0, 0, 3, 4, 0, 0}, 2, 2, 8);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const BYTE* bits = dib.data() + 40 + 32;
    // The 2 x 1 source at y 0 is the stored first row. Scaled to 4 x 2, each pixel doubles across
    // and the row repeats downward.
    ASSERT_EQ(StretchDIBits(dc, 0, 0, 4, 2, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, SRCCOPY), 1);
    // Decodes index i by the same rule as PackedDib's table.
    const auto colour = [](BYTE i) {
        return 0xFF000000u | (uint32_t{i} << 16) | (uint32_t{static_cast<BYTE>(255 - i)} << 8) |
               static_cast<BYTE>(i * 3);
    };
    EXPECT_EQ(driver->LastImage(window)->pixels,
              (std::vector<uint32_t>{colour(1), colour(1), colour(2), colour(2), colour(1),
                                     colour(1), colour(2), colour(2)}));
}

TEST_F(KesStretchDIBits, WhatLiesLeftOrRightOfTheSourceStaysTransparent) {
    const std::vector<BYTE> dib = PackedDib(24, BI_RGB, {1, 2, 3, 4, 5, 6, 0, 0}, 2, 1, 0);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const BYTE* bits = dib.data() + 40;
    constexpr uint32_t kLeft = 0xFF030201u;
    constexpr uint32_t kRight = 0xFF060504u;
    // Traced: xSrc -1 copies source x 0 to destination x 1; xSrc 1 copies source x 1 to x 0; xSrc
    // -2 copies nothing. With srcWidth and destWidth both 4, only x 1 and 2 lie in the source. The
    // last case stretches, mapping destination columns 0 to 3 to source columns -1, -1, 0, 0.
    const struct {
        int xSrc, srcWidth, destWidth;
        std::vector<uint32_t> drawn;
    } cases[] = {
        {-1, 2, 2, {0, kLeft}},
        {1, 2, 2, {kRight, 0}},
        {-2, 2, 2, {0, 0}},
        {-1, 4, 4, {0, kLeft, kRight, 0}},
        {-1, 2, 4, {0, 0, kLeft, kLeft}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xSrc);
        ASSERT_EQ(StretchDIBits(dc, 0, 0, c.destWidth, 1, c.xSrc, 0, c.srcWidth, 1, bits, info,
                                DIB_RGB_COLORS, SRCCOPY),
                  1);
        EXPECT_EQ(driver->LastImage(window)->pixels, c.drawn);
    }
}

TEST_F(KesStretchDIBits, ARepaintShowsWhatTheBytesHoldNow) {
    // The same bitmap at the same address, painted again after each change:
    // what is drawn always follows the bytes, never an earlier picture.
    std::vector<BYTE> dib = PackedDib(8, BI_RGB, {1, 2, 0, 0}, 2, 1, 4);
    auto* info = reinterpret_cast<BITMAPINFO*>(dib.data());
    BYTE* table = dib.data() + 40;
    BYTE* bits = table + 16;
    const auto paint = [&](int destWidth) {
        EXPECT_EQ(
            StretchDIBits(dc, 0, 0, destWidth, 1, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, SRCCOPY),
            1);
        return driver->LastImage(window)->pixels;
    };
    // Reads the table as it stands, so the expectations follow each edit below.
    const auto colour = [&](BYTE i) {
        return 0xFF000000u | (uint32_t{table[4 * i + 2]} << 16) |
               (uint32_t{table[4 * i + 1]} << 8) | table[4 * i];
    };
    EXPECT_EQ(paint(2), (std::vector<uint32_t>{colour(1), colour(2)}));
    // A second paint of unchanged bytes takes the kept picture.
    EXPECT_EQ(paint(2), (std::vector<uint32_t>{colour(1), colour(2)}));
    // A bit byte changed in place must not bring back the earlier picture.
    bits[1] = 3;
    EXPECT_EQ(paint(2), (std::vector<uint32_t>{colour(1), colour(3)}));
    // Flips the blue byte of entry 3, a change to the colour table alone.
    table[4 * 3] ^= 0xFF;
    EXPECT_EQ(paint(2), (std::vector<uint32_t>{colour(1), colour(3)}));
    info->bmiHeader.biClrUsed = 2;  // index 3 now lies beyond the table: black
    EXPECT_EQ(paint(2), (std::vector<uint32_t>{colour(1), 0xFF000000u}));
    // A new destination width changes the scaling, so the picture is made again, with columns 0,
    // 0, 1, 1.
    EXPECT_EQ(paint(4), (std::vector<uint32_t>{colour(1), colour(1), 0xFF000000u, 0xFF000000u}));
}

TEST_F(KesStretchDIBits, BadArgumentsDrawNothing) {
    const std::vector<BYTE> dib = PackedDib(24, BI_RGB, std::vector<BYTE>(8, 0), 2, 1, 0);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const BYTE* bits = dib.data() + 40;
    // Each call fails on one argument: a usage other than DIB_RGB_COLORS, a rop other than
    // SRCCOPY, a zero destination width, a null BITMAPINFO, and a null DC.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, info, 1, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, 0), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 0, 1, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, nullptr, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 1, 0, 0, 2, 1, bits, info, DIB_RGB_COLORS, SRCCOPY),
              0);
    // None of them reached the painter.
    EXPECT_EQ(driver->LastImage(window), nullptr);
}

}  // namespace
