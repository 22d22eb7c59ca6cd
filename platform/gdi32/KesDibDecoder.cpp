/*
 * Turns a device-independent bitmap into a KesImage of opaque 32-bit ARGB pixels, top row first;
 * the input is the header with its colour table plus a separate pointer to the bits. FormatOf is
 * the one gate that both MeasureDib and DecodeDib go through: it bounds the size and accepts only
 * 8-bit palette, 24-bit and 8-bit run-length data. MeasureDib tells a caller how many colour-table
 * and pixel bytes the bitmap takes. DecodeDib reads that much for the uncompressed formats and,
 * for run-length data, stops at biSizeImage.
 */
#include "KesDibDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kes::gdi32 {

namespace {

// This caps each side, and kMaxPixels caps the area at 16,777,216 pixels (64 MiB of output), so
// width times height and every row offset stay in range.
constexpr LONG kMaxSide = 0x7FFF;
constexpr size_t kMaxPixels = size_t{1} << 24;
// Alpha is full in every pixel the decoders write.
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Pixel(BYTE red, BYTE green, BYTE blue) {
    return kOpaque | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

struct Canvas {
    KesImage& image;
    bool bottomUp;

    // Row y (0 <= y < height) counts in storage order: from the bottom for a
    // bottom-up DIB.
    uint32_t* Row(LONG y) {
        // For example, with height 4 in a bottom-up bitmap, y 0 is the first stored row and lands
        // in image row 3.
        const LONG row = bottomUp ? image.height - 1 - y : y;
        return image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(image.width);
    }
};

DWORD ColourCount(const BITMAPINFOHEADER& header) {
    // A biClrUsed of zero means a full 256-entry table, and larger values are cut to 256.
    // MeasureDib and ColourTable both use this same count.
    const DWORD count = header.biClrUsed ? header.biClrUsed : 256;
    return std::min<DWORD>(count, 256);  // an 8-bit index reaches no further
}

std::vector<uint32_t> ColourTable(const BITMAPINFO& info) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    const DWORD count = ColourCount(header);
    // The table always has 256 entries, black beyond those given, so any 8-bit index from the bits
    // falls inside it.
    std::vector<uint32_t> table(256, Pixel(0, 0, 0));
    // The entries start biSize bytes after the header's start, so a longer header is skipped over;
    // each RGBQUAD is copied out because the entries need not be aligned.
    const auto* entries = reinterpret_cast<const BYTE*>(&info) + header.biSize;
    for (DWORD i = 0; i < count; ++i) {
        RGBQUAD quad;
        std::memcpy(&quad, entries + 4 * i, sizeof quad);
        table[i] = Pixel(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }
    return table;
}

size_t Stride(LONG width, int bitsPerPixel) {
    // Rows are padded to four bytes. For example, width 3 at 24 bits is 72 bits, (72+31)/32 gives
    // 3 words, and the stride is 12 bytes.
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32) * 4;
}

void DecodeRgb8(const BYTE* bits, const std::vector<uint32_t>& colours, Canvas& canvas) {
    const size_t stride = Stride(canvas.image.width, 8);
    for (LONG y = 0; y < canvas.image.height; ++y) {
        const BYTE* from = bits + static_cast<size_t>(y) * stride;
        uint32_t* to = canvas.Row(y);
        for (LONG x = 0; x < canvas.image.width; ++x)
            to[x] = colours[from[x]];
    }
}

void DecodeRgb24(const BYTE* bits, Canvas& canvas) {
    const size_t stride = Stride(canvas.image.width, 24);
    for (LONG y = 0; y < canvas.image.height; ++y) {
        const BYTE* from = bits + static_cast<size_t>(y) * stride;
        uint32_t* to = canvas.Row(y);
        for (LONG x = 0; x < canvas.image.width; ++x, from += 3)
            to[x] = Pixel(from[2], from[1], from[0]);
    }
}

// Runs that would leave the row are cut at its right edge; x never passes it.
void DecodeRle8(const BYTE* bits, size_t size, const std::vector<uint32_t>& colours,
                Canvas& canvas) {
    const LONG width = canvas.image.width;
    LONG x = 0;
    LONG y = 0;
    size_t at = 0;
    // Each step needs a two-byte pair; data that ends short, or a position past the last row, ends
    // decoding without error.
    while (at + 2 <= size && y < canvas.image.height) {
        const BYTE count = bits[at];
        const BYTE code = bits[at + 1];
        at += 2;
        if (count > 0) {
            // For example, with width 10, x at 8 and a count of 5, only 2 pixels are filled and x
            // stops at 10.
            const LONG run = std::min<LONG>(count, width - x);
            std::fill_n(canvas.Row(y) + x, run, colours[code]);
            x += run;
            continue;
        }
        switch (code) {
        case 0:  // end of line
            x = 0;
            ++y;
            break;
        case 1:  // end of bitmap
            return;
        case 2:  // delta: move right and up
            if (at + 2 > size)
                return;
            // A delta past the right edge pins x at the width; a move past the last row ends the
            // loop through its y check.
            x = std::min<LONG>(x + bits[at], width);
            y += bits[at + 1];
            at += 2;
            break;
        default: {  // absolute run, padded to a 16-bit boundary
            const size_t run = code;
            // An absolute run whose bytes would pass the end of the data ends decoding.
            if (at + run > size)
                return;
            const LONG drawn = std::min<LONG>(code, width - x);
            uint32_t* to = canvas.Row(y) + x;
            for (LONG i = 0; i < drawn; ++i)
                to[i] = colours[bits[at + static_cast<size_t>(i)]];
            x += drawn;
            // Odd runs carry one padding byte, so a run of 3 consumes 4 bytes.
            at += run + (run & 1);
            break;
        }
        }
    }
}

enum class Format { Rgb8, Rgb24, Rle8 };

bool FormatOf(const BITMAPINFOHEADER& header, Format& format) {
    // Degenerate and oversized headers are rejected before any arithmetic on width and height; a
    // negative biHeight marks top-down rows.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biWidth <= 0 ||
        header.biWidth > kMaxSide || header.biHeight == 0 ||
        std::labs(header.biHeight) > kMaxSide ||
        static_cast<size_t>(header.biWidth) * static_cast<size_t>(std::labs(header.biHeight)) >
            kMaxPixels)
        return false;
    if (header.biBitCount == 8 && header.biCompression == BI_RLE8) {
        format = Format::Rle8;
        // Run-length data must be bottom-up and state its byte count, since that count is the only
        // bound on the compressed stream.
        return header.biHeight > 0 && header.biSizeImage != 0;
    }
    if (header.biBitCount == 8 && header.biCompression == BI_RGB) {
        format = Format::Rgb8;
        return true;
    }
    if (header.biBitCount == 24 && header.biCompression == BI_RGB) {
        format = Format::Rgb24;
        return true;
    }
    return false;
}

}  // namespace

bool MeasureDib(const BITMAPINFO& info, DibExtent& extent) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    Format format = Format::Rgb8;
    if (!FormatOf(header, format))
        return false;
    const auto height = static_cast<size_t>(std::labs(header.biHeight));
    switch (format) {
    case Format::Rgb24:
        // The extent is colour-table bytes, then pixel bytes. For example, a 24-bit 3x2 bitmap
        // gives 0 and 12 * 2 = 24.
        extent = {0, Stride(header.biWidth, 24) * height};
        break;
    case Format::Rgb8:
        // 8-bit bitmaps add four bytes for each colour entry.
        extent = {4 * size_t{ColourCount(header)}, Stride(header.biWidth, 8) * height};
        break;
    case Format::Rle8:
        // For run-length data the pixel byte count is biSizeImage as the header gives it.
        extent = {4 * size_t{ColourCount(header)}, header.biSizeImage};
        break;
    }
    return true;
}

bool DecodeDib(const BITMAPINFO& info, const void* bits, KesImage& image) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    Format format = Format::Rgb8;
    if (!bits || !FormatOf(header, format))
        return false;
    const bool bottomUp = header.biHeight > 0;
    image.width = header.biWidth;
    image.height = std::labs(header.biHeight);
    // Every pixel starts filled: opaque black for uncompressed data, and all-zero for run-length
    // data, so pixels that runs skip stay fully transparent.
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
                        format == Format::Rle8 ? 0u : Pixel(0, 0, 0));
    Canvas canvas{image, bottomUp};
    const auto* data = static_cast<const BYTE*>(bits);
    if (format == Format::Rgb24)
        DecodeRgb24(data, canvas);
    else if (format == Format::Rgb8)
        DecodeRgb8(data, ColourTable(info), canvas);
    else
        DecodeRle8(data, header.biSizeImage, ColourTable(info), canvas);
    return true;
}

}  // namespace kes::gdi32
