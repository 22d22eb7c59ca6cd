// A picture drawn into a window, as the display driver receives it.
#pragma once

#include <cstdint>
#include <vector>

// 0xAARRGGBB pixels, rows top-down. Drawn pixels are opaque (alpha 0xFF);
// alpha 0 leaves what is below, as where a compressed bitmap skips pixels.
struct KesImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
