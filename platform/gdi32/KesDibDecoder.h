// Decoding device-independent bitmaps into pixels a display driver can show.
#pragma once

#include <cstddef>

#include "KesImage.h"
#include "KesWindows.h"

namespace kes::gdi32 {

// Decodes an 8-bit (BI_RGB or BI_RLE8) or 24-bit (BI_RGB) DIB into top-down
// 0xFFRRGGBB pixels; pixels that an RLE8 bitmap skips stay 0 (transparent).
// The colour table follows the header (biSize bytes) with biClrUsed entries,
// or 256 when that is 0. RLE8 data is read no further than biSizeImage bytes,
// and runs that leave the bitmap are clipped. False for anything else.
bool DecodeDib(const BITMAPINFO& info, const void* bits, KesImage& image);

// What DecodeDib reads besides the header's first sizeof(BITMAPINFOHEADER)
// bytes: tableBytes of colour table at biSize, and bitsBytes of bits. False
// for a bitmap DecodeDib refuses.
struct DibExtent {
    size_t tableBytes = 0;
    size_t bitsBytes = 0;
};
bool MeasureDib(const BITMAPINFO& info, DibExtent& extent);

}  // namespace kes::gdi32
