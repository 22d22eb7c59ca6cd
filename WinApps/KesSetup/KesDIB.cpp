/*
 * Finds where the pixel bits of a packed DIB start, from its header fields.
 */
#include "KesDIB.h"

namespace {

constexpr DWORD kHeaderSize = 40;

}  // namespace

void KesDIB::Attach(const void* packedDib) {
    pDib = static_cast<const BITMAPINFOHEADER*>(packedDib);
    DWORD colours = pDib->biClrUsed;
    if (colours == 0 && pDib->biBitCount <= 8)
        colours = DWORD{1} << pDib->biBitCount;
    pBits = static_cast<const BYTE*>(packedDib) + kHeaderSize + 4 * colours;
}
