#include "KesSidePicture.h"

#include <algorithm>
#include <cstdlib>

#include "KesStandardPalette.h"

namespace {

struct Peak {
    int x;
    int y;
};

// Top row of a ridge made of straight slopes falling from its peaks, with
// rise rows per run columns. Integer arithmetic only, so the picture is the
// same on every machine.
int RidgeTop(const Peak* peaks, int count, int x, int rise, int run, int base) {
    int top = base;
    for (int i = 0; i < count; ++i)
        top = std::min(top, peaks[i].y + std::abs(x - peaks[i].x) * rise / run);
    return top;
}

constexpr Peak kFarPeaks[] = {{6, 104}, {30, 86}, {52, 101}, {77, 90}, {96, 108}};
constexpr Peak kNearPeaks[] = {{-10, 150}, {40, 166}, {84, 148}};

// Sky from deep blue at the top through bright and pale blues to a rose glow
// low down.
constexpr uint8_t kSky[] = {82, 83, 84, 85, 86,  87,  88,  89,  90, 91,
                            92, 94, 96, 98, 100, 102, 228, 230, 232};
constexpr int kSkyRows = 140;

constexpr int kSunX = 58;
constexpr int kSunY = 96;
constexpr int kSunRadius = 13;
constexpr int kLakeTop = 200;

uint8_t Lake(int x, int y) {
    // The sun's reflection breaks into short dashes on the ripples.
    const int fromCentre = std::abs(x - kSunX);
    const int depth = y - kLakeTop;
    if (y % 4 == 1 && fromCentre <= 8 - depth / 5)
        return 120;
    return (y / 3) % 2 ? 86 : 88;
}

}  // namespace

uint8_t KesSidePicturePixel(int x, int y) {
    if (y >= kLakeTop)
        return Lake(x, y);
    const int nearTop = RidgeTop(kNearPeaks, 3, x, 1, 3, kLakeTop);
    if (y >= nearTop)
        return static_cast<uint8_t>(64 - std::min(5, (y - nearTop) / 7));
    const int farTop = RidgeTop(kFarPeaks, 5, x, 1, 1, kLakeTop);
    if (y >= farTop)
        return static_cast<uint8_t>(185 - std::min(6, (y - farTop) / 9));
    const int dx = x - kSunX;
    const int dy = y - kSunY;
    const int distanceSquared = dx * dx + dy * dy;
    if (distanceSquared <= kSunRadius * kSunRadius)
        return distanceSquared >= (kSunRadius - 2) * (kSunRadius - 2) ? 245 : 125;
    const int band = std::min(y, kSkyRows - 1) * static_cast<int>(sizeof kSky) / kSkyRows;
    return kSky[band];
}

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One row in RLE8 encoded mode: runs of up to 255 equal pixels, then the
// end-of-line escape.
void EncodeRow(std::vector<uint8_t>& out, int y) {
    int x = 0;
    while (x < kSidePictureWidth) {
        const uint8_t index = KesSidePicturePixel(x, y);
        int run = 1;
        while (x + run < kSidePictureWidth && run < 255 && KesSidePicturePixel(x + run, y) == index)
            ++run;
        out.push_back(static_cast<uint8_t>(run));
        out.push_back(index);
        x += run;
    }
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

std::vector<uint8_t> KesSidePictureDib() {
    std::vector<uint8_t> bits;
    for (int y = kSidePictureHeight - 1; y >= 0; --y)
        EncodeRow(bits, y);
    bits.back() = 1;  // the last end-of-line becomes end-of-bitmap

    std::vector<uint8_t> dib;
    PutLe(dib, 40, 4);                                  // biSize
    PutLe(dib, kSidePictureWidth, 4);                   // biWidth
    PutLe(dib, kSidePictureHeight, 4);                  // biHeight, positive: bottom-up
    PutLe(dib, 1, 2);                                   // biPlanes
    PutLe(dib, 8, 2);                                   // biBitCount
    PutLe(dib, 1, 4);                                   // biCompression: BI_RLE8
    PutLe(dib, static_cast<uint32_t>(bits.size()), 4);  // biSizeImage
    PutLe(dib, 2835, 4);                                // 72 dots per inch
    PutLe(dib, 2835, 4);
    PutLe(dib, kStandardPaletteSize, 4);  // biClrUsed
    PutLe(dib, 0, 4);                     // biClrImportant
    for (const auto& colour : kStandardPalette) {
        dib.push_back(colour[2]);
        dib.push_back(colour[1]);
        dib.push_back(colour[0]);
        dib.push_back(0);
    }
    dib.insert(dib.end(), bits.begin(), bits.end());
    return dib;
}
