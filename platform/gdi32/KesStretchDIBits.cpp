// StretchDIBits: decode, take the source rectangle, scale it to the
// destination and hand the picture to the window's painter.
#include "KesDeviceContexts.h"
#include "KesDibDecoder.h"

using namespace kes::gdi32;

namespace {

constexpr long long kMaxDestinationPixels = 1LL << 24;

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    const DeviceContext* context = FindDC(dc);
    if (!context)
        return 0;
    if (!info || usage != DIB_RGB_COLORS || rop != SRCCOPY || destWidth <= 0 || destHeight <= 0 ||
        srcWidth <= 0 || srcHeight <= 0 ||
        static_cast<long long>(destWidth) * destHeight > kMaxDestinationPixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    KesImage source;
    if (!DecodeDib(*info, bits, source)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The source rectangle's y counts from the bottom row of a bottom-up DIB.
    const long long top = info->bmiHeader.biHeight > 0
                              ? static_cast<long long>(source.height) - ySrc - srcHeight
                              : ySrc;
    KesImage scaled;
    scaled.width = destWidth;
    scaled.height = destHeight;
    scaled.pixels.assign(static_cast<size_t>(destWidth) * static_cast<size_t>(destHeight), 0);
    for (int y = 0; y < destHeight; ++y) {
        const long long sy = top + static_cast<long long>(y) * srcHeight / destHeight;
        if (sy < 0 || sy >= source.height)
            continue;
        for (int x = 0; x < destWidth; ++x) {
            const long long sx = xSrc + static_cast<long long>(x) * srcWidth / destWidth;
            if (sx < 0 || sx >= source.width)
                continue;
            scaled.pixels[static_cast<size_t>(y) * static_cast<size_t>(destWidth) +
                          static_cast<size_t>(x)] =
                source.pixels[static_cast<size_t>(sy) * static_cast<size_t>(source.width) +
                              static_cast<size_t>(sx)];
        }
    }
    if (context->window && context->painter)
        context->painter(context->window, xDest, yDest, scaled);
    return srcHeight;
}
