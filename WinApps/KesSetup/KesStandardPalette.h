// The program's standard palette, as red, green, blue triples.
#pragma once

constexpr int kStandardPaletteSize = 256;

extern const unsigned char kStandardPalette[kStandardPaletteSize][3];
