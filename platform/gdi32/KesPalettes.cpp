// Logical palettes and their selection into device contexts.
#include <algorithm>

#include "KesDeviceContexts.h"
#include "KesGdiObjects.h"

using namespace kes::gdi32;

namespace {

// The only palVersion CreatePalette accepts.
constexpr WORD kPaletteVersion = 0x300;

}  // namespace

// DEFAULT_PALETTE is the only stock object given out; every other index fails with
// ERROR_INVALID_PARAMETER.
HGDIOBJ GetStockObject(int object) {
    if (object == DEFAULT_PALETTE)
        return DefaultPalette();
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// False for an unknown or already deleted handle, and for a stock object.
BOOL DeleteObject(HGDIOBJ object) {
    return RemoveObject(object) ? TRUE : FALSE;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != kPaletteVersion || palette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject object;
    object.kind = GdiObject::Kind::Palette;
    // Copies palNumEntries entries from the array that trails the header, so the caller must have
    // allocated it that long.
    object.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(AddObject(std::move(object)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    const GdiObject* object = FindObject(palette, GdiObject::Kind::Palette);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const UINT size = static_cast<UINT>(object->entries.size());
    // A null buffer asks for the entry count. Otherwise at most size - start entries are copied:
    // with 4 entries, start 1 and count 10, entries 1 to 3 are copied and 3 is returned.
    if (!entries)
        return size;
    if (start >= size)
        return 0;
    const UINT copied = std::min(count, size - start);
    for (UINT i = 0; i < copied; ++i)
        entries[i] = object->entries[start + i];
    return copied;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL /*forceBackground*/) {
    DeviceContext* context = FindDC(dc);
    // An unknown DC returns null without setting the last error.
    if (!context)
        return nullptr;
    if (!FindObject(palette, GdiObject::Kind::Palette)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const HPALETTE previous = context->palette;
    context->palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc) {
    const DeviceContext* context = FindDC(dc);
    if (!context)
        return GDI_ERROR;
    const GdiObject* object = FindObject(context->palette, GdiObject::Kind::Palette);
    // Also GDI_ERROR when the selected palette has since been deleted; otherwise the number of
    // entries realized.
    return object ? static_cast<UINT>(object->entries.size()) : GDI_ERROR;
}
