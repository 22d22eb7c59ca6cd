// StretchDIBits: decode, take the source rectangle, scale it to the
// destination and hand the picture to the window's painter.
#include <algorithm>
#include <utility>
#include <vector>

#include "KesDeviceContexts.h"
#include "KesDibDecoder.h"
#include "KesScaledDibCache.h"

using namespace kes::gdi32;

namespace {

// 2^24 pixels, about 16.7 million. The product is taken in long long so that large sizes cannot
// overflow int.
constexpr long long kMaxDestinationPixels = 1LL << 24;

// Nearest-neighbour scaling; what lies outside the source stays transparent.
KesImage Scale(KesImage source, bool bottomUp, const DibScaling& scaling) {
    // The whole picture at its own size, as a page paints its side picture.
    if (scaling == DibScaling{0, 0, source.width, source.height, source.width, source.height})
        return source;
    // The source rectangle's y counts from the bottom row of a bottom-up DIB.
    const long long top =
        bottomUp ? static_cast<long long>(source.height) - scaling.ySrc - scaling.srcHeight
                 : scaling.ySrc;
    // Holds the floored source column for each destination x. For example, xSrc -1, srcWidth 2 and
    // destWidth 4 give -1, -1, 0, 0, so the first two columns stay transparent.
    std::vector<long long> columns(static_cast<size_t>(scaling.destWidth));
    for (int x = 0; x < scaling.destWidth; ++x)
        columns[static_cast<size_t>(x)] =
            scaling.xSrc + static_cast<long long>(x) * scaling.srcWidth / scaling.destWidth;
    KesImage scaled;
    scaled.width = scaling.destWidth;
    scaled.height = scaling.destHeight;
    // The zero fill leaves every pixel outside the source transparent.
    scaled.pixels.assign(
        static_cast<size_t>(scaling.destWidth) * static_cast<size_t>(scaling.destHeight), 0);
    for (int y = 0; y < scaling.destHeight; ++y) {
        // For a 2 x 2 bottom-up bitmap with ySrc 0 and srcHeight 1, top is 2 - 0 - 1 = 1, the
        // decoded image's lower row. Both destination rows of a 2-high stretch then read row 1.
        const long long sy =
            top + static_cast<long long>(y) * scaling.srcHeight / scaling.destHeight;
        if (sy < 0 || sy >= source.height)
            continue;
        const uint32_t* from =
            source.pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(source.width);
        uint32_t* to =
            scaled.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(scaling.destWidth);
        if (scaling.srcWidth == scaling.destWidth) {
            // Unstretched across: the row's part inside the source, copied.
            const long long first = std::max<long long>(0, -scaling.xSrc);
            const long long last =
                std::min<long long>(scaling.destWidth, source.width - scaling.xSrc);
            if (first < last)
                std::copy(from + scaling.xSrc + first, from + scaling.xSrc + last, to + first);
            continue;
        }
        for (int x = 0; x < scaling.destWidth; ++x) {
            const long long sx = columns[static_cast<size_t>(x)];
            if (sx >= 0 && sx < source.width)
                to[x] = from[sx];
        }
    }
    return scaled;
}

}  // namespace

// Returns srcHeight on success, whether or not anything was painted, and 0 on failure. An unknown
// DC returns 0 without setting the last error; every other refusal sets ERROR_INVALID_PARAMETER.
// The cache is checked before decoding, so a repaint of identical bytes with the same scaling
// skips DecodeDib and Scale.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    const DeviceContext* context = FindDC(dc);
    if (!context)
        return 0;
    DibExtent extent;
    if (!info || usage != DIB_RGB_COLORS || rop != SRCCOPY || destWidth <= 0 || destHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0 ||
        static_cast<long long>(destWidth) * destHeight > kMaxDestinationPixels || !bits ||
        !MeasureDib(*info, extent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DibScaling scaling{xSrc, ySrc, srcWidth, srcHeight, destWidth, destHeight};
    if (const KesImage* kept = FindScaledDib(*info, bits, extent, scaling)) {
        // The picture is drawn only if the context belongs to a window that has a painter.
        if (context->window && context->painter)
            context->painter(context->window, xDest, yDest, *kept);
        return srcHeight;
    }
    KesImage source;
    if (!DecodeDib(*info, bits, source)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A positive biHeight marks a bottom-up bitmap.
    KesImage scaled = Scale(std::move(source), info->bmiHeader.biHeight > 0, scaling);
    if (context->window && context->painter)
        context->painter(context->window, xDest, yDest, scaled);
    // Kept only after painting, because the picture is moved into the cache.
    KeepScaledDib(*info, bits, extent, scaling, std::move(scaled));
    return srcHeight;
}
