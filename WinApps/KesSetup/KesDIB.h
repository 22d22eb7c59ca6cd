// A view of a packed device-independent bitmap: header, colour table, bits.
// The memory stays with its owner (the module's resource data).
#pragma once

#include "KesWindows.h"

class KesDIB {
public:
    // Takes the packed DIB in place and finds its bits behind the colour table.
    void Attach(const void* packedDib);

    const BITMAPINFOHEADER* GetHeader() const { return pDib; }
    const BITMAPINFO* GetInfo() const { return reinterpret_cast<const BITMAPINFO*>(pDib); }
    const BYTE* GetBits() const { return pBits; }

private:
    const BITMAPINFOHEADER* pDib = nullptr;
    const BYTE* pBits = nullptr;
};
