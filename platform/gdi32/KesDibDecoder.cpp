#include "KesDibDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kes::gdi32 {

namespace {

constexpr LONG kMaxSide = 0x7FFF;
constexpr size_t kMaxPixels = size_t{1} << 24;
constexpr uint32_t kOpaque = 0xFF000000u;

uint32_t Pixel(BYTE red, BYTE green, BYTE blue) {
    return kOpaque | (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue;
}

struct Canvas {
    KesImage& image;
    bool bottomUp;

    // Row y counts in storage order: from the bottom for a bottom-up DIB.
    void Put(LONG x, LONG y, uint32_t colour) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return;
        const LONG row = bottomUp ? image.height - 1 - y : y;
        image.pixels[static_cast<size_t>(row) * static_cast<size_t>(image.width) +
                     static_cast<size_t>(x)] = colour;
    }
};

std::vector<uint32_t> ColourTable(const BITMAPINFO& info) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    DWORD count = header.biClrUsed ? header.biClrUsed : 256;
    if (count > 256)
        count = 256;  // an 8-bit index reaches no further
    std::vector<uint32_t> table(256, Pixel(0, 0, 0));
    const auto* entries = reinterpret_cast<const BYTE*>(&info) + header.biSize;
    for (DWORD i = 0; i < count; ++i) {
        RGBQUAD quad;
        std::memcpy(&quad, entries + 4 * i, sizeof quad);
        table[i] = Pixel(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }
    return table;
}

size_t Stride(LONG width, int bitsPerPixel) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) + 31) / 32) * 4;
}

void DecodeRgb8(const BYTE* bits, const std::vector<uint32_t>& colours, Canvas& canvas) {
    const size_t stride = Stride(canvas.image.width, 8);
    for (LONG y = 0; y < canvas.image.height; ++y)
        for (LONG x = 0; x < canvas.image.width; ++x)
            canvas.Put(x, y,
                       colours[bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]]);
}

void DecodeRgb24(const BYTE* bits, Canvas& canvas) {
    const size_t stride = Stride(canvas.image.width, 24);
    for (LONG y = 0; y < canvas.image.height; ++y) {
        const BYTE* row = bits + static_cast<size_t>(y) * stride;
        for (LONG x = 0; x < canvas.image.width; ++x) {
            const BYTE* pixel = row + 3 * static_cast<size_t>(x);
            canvas.Put(x, y, Pixel(pixel[2], pixel[1], pixel[0]));
        }
    }
}

void DecodeRle8(const BYTE* bits, size_t size, const std::vector<uint32_t>& colours,
                Canvas& canvas) {
    const LONG width = canvas.image.width;
    LONG x = 0;
    LONG y = 0;
    size_t at = 0;
    while (at + 2 <= size && y < canvas.image.height) {
        const BYTE count = bits[at];
        const BYTE code = bits[at + 1];
        at += 2;
        if (count > 0) {
            for (BYTE i = 0; i < count && x < width; ++i)
                canvas.Put(x++, y, colours[code]);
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
            x = std::min<LONG>(x + bits[at], width);
            y += bits[at + 1];
            at += 2;
            break;
        default: {  // absolute run, padded to a 16-bit boundary
            const size_t run = code;
            if (at + run > size)
                return;
            for (size_t i = 0; i < run && x < width; ++i)
                canvas.Put(x++, y, colours[bits[at + i]]);
            at += run + (run & 1);
            break;
        }
        }
    }
}

}  // namespace

bool DecodeDib(const BITMAPINFO& info, const void* bits, KesImage& image) {
    const BITMAPINFOHEADER& header = info.bmiHeader;
    if (!bits || header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        header.biWidth <= 0 || header.biWidth > kMaxSide || header.biHeight == 0 ||
        std::labs(header.biHeight) > kMaxSide ||
        static_cast<size_t>(header.biWidth) * static_cast<size_t>(std::labs(header.biHeight)) >
            kMaxPixels)
        return false;
    const bool bottomUp = header.biHeight > 0;
    const bool rle8 = header.biBitCount == 8 && header.biCompression == BI_RLE8;
    const bool rgb8 = header.biBitCount == 8 && header.biCompression == BI_RGB;
    const bool rgb24 = header.biBitCount == 24 && header.biCompression == BI_RGB;
    if (!(rle8 || rgb8 || rgb24) || (rle8 && (!bottomUp || header.biSizeImage == 0)))
        return false;

    image.width = header.biWidth;
    image.height = std::labs(header.biHeight);
    image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
                        rle8 ? 0u : Pixel(0, 0, 0));
    Canvas canvas{image, bottomUp};
    const auto* data = static_cast<const BYTE*>(bits);
    if (rgb24)
        DecodeRgb24(data, canvas);
    else if (rgb8)
        DecodeRgb8(data, ColourTable(info), canvas);
    else
        DecodeRle8(data, header.biSizeImage, ColourTable(info), canvas);
    return true;
}

}  // namespace kes::gdi32
