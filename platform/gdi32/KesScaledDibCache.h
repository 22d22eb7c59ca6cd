// The picture StretchDIBits scaled last on this thread, kept with a copy of
// the bytes it was made from: a page repaints one picture over and over, and
// decoding and scaling it again each time was most of a short install's work.
// The copy, not the caller's pointer, is the key: bits changed in place, or
// another bitmap at the same address, are decoded afresh.
#pragma once

#include "KesDibDecoder.h"
#include "KesImage.h"
#include "KesWindows.h"

namespace kes::gdi32 {

// The source rectangle of a bitmap and the size it is stretched to.
struct DibScaling {
    int xSrc = 0;
    int ySrc = 0;
    int srcWidth = 0;
    int srcHeight = 0;
    int destWidth = 0;
    int destHeight = 0;
    bool operator==(const DibScaling&) const = default;
};

// The picture kept from the same bytes (header, colour table and bits as
// MeasureDib finds them) and scaling, or null. Valid until the next call of
// KeepScaledDib on this thread.
const KesImage* FindScaledDib(const BITMAPINFO& info, const void* bits, const DibExtent& extent,
                              const DibScaling& scaling);

// Keeps picture as the one made from these bytes and scaling, unless the
// copy would be too large to be worth holding.
void KeepScaledDib(const BITMAPINFO& info, const void* bits, const DibExtent& extent,
                   const DibScaling& scaling, KesImage picture);

}  // namespace kes::gdi32
