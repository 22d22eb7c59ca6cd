// The side picture of the wizard pages, as a function of the pixel: a dusk
// landscape in colours of the standard palette. The generator encodes it into
// bitmap resource 108; the tests check the resource against it.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kSidePictureWidth = 93;
constexpr int kSidePictureHeight = 231;

// Palette index of the pixel at column x, row y (row 0 at the top).
uint8_t KesSidePicturePixel(int x, int y);

// The packed DIB: 40-byte header, the standard palette as colour table, and
// the picture's rows bottom-up, RLE8 compressed.
std::vector<uint8_t> KesSidePictureDib();
