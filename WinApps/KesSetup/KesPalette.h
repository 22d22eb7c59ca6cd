// A logical palette made from a colour table; the program uses it with the
// standard 256 colours so that the side picture looks the same on
// 256-colour displays.
#pragma once

#include "KesWindows.h"

class KesPalette {
public:
    KesPalette() = default;
    virtual ~KesPalette();
    KesPalette(const KesPalette&) = delete;
    KesPalette& operator=(const KesPalette&) = delete;

    // Replaces the colour table with the standard palette.
    void SetStandardColours();
    // The palette handle, made on first use; null without colours.
    HPALETTE GetHandle();

protected:
    virtual void BuildLogicalPalette();

private:
    // Entries of four bytes each: blue, green, red, 0.
    BYTE* pColours = nullptr;
    LOGPALETTE* pLogicalPalette = nullptr;
    HPALETTE hPalette = nullptr;
    bool bHasColours = false;
    int iCount = 0;
};
