// The table of fonts and palettes behind HFONT and HPALETTE.
#pragma once

#include <vector>

#include "KesWindows.h"

namespace kes::gdi32 {

struct GdiObject {
    enum class Kind { Font, Palette };
    Kind kind = Kind::Font;
    LOGFONTA font = {};
    std::vector<PALETTEENTRY> entries;
    bool stock = false;
};

HGDIOBJ AddObject(GdiObject object);
// Null for a handle that is not a live object of that kind.
GdiObject* FindObject(HGDIOBJ handle, GdiObject::Kind kind);
bool RemoveObject(HGDIOBJ handle);  // stock objects stay
HPALETTE DefaultPalette();

}  // namespace kes::gdi32
