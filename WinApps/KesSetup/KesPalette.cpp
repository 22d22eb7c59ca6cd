/*
 * Builds a palette lazily. SetStandardColours fills a blue-green-red-zero colour table, and
 * GetHandle makes the LOGPALETTE record from it on first call, creates the palette and caches
 * both. The destructor frees the table, the record and the handle.
 */
#include "KesPalette.h"

#include <cstdlib>

#include "KesStandardPalette.h"

KesPalette::~KesPalette() {
    delete[] pColours;
    std::free(pLogicalPalette);
    if (hPalette)
        DeleteObject(hPalette);
}

void KesPalette::SetStandardColours() {
    delete[] pColours;
    iCount = kStandardPaletteSize;
    pColours = new BYTE[4 * iCount];
    for (int i = 0; i < iCount; ++i) {
        // Each standard entry is taken in reverse order, so entry i has its [2] byte at 4i (blue)
        // and its [0] byte at 4i+2 (red).
        pColours[4 * i] = kStandardPalette[i][2];
        pColours[4 * i + 1] = kStandardPalette[i][1];
        pColours[4 * i + 2] = kStandardPalette[i][0];
        pColours[4 * i + 3] = 0;
    }
    bHasColours = true;
}

HPALETTE KesPalette::GetHandle() {
    if (!bHasColours)
        return nullptr;
    // Once made, the handle is reused; a later SetStandardColours does not rebuild it.
    if (!hPalette) {
        if (!pLogicalPalette)
            BuildLogicalPalette();
        hPalette = CreatePalette(pLogicalPalette);
    }
    return hPalette;
}

void KesPalette::BuildLogicalPalette() {
    // The record ends in a one-entry array; the allocation carries them all.
    pLogicalPalette = static_cast<LOGPALETTE*>(
        std::calloc(1, sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(iCount)));
    // 0x300 is the version number CreatePalette expects in a logical palette record.
    pLogicalPalette->palVersion = 0x300;
    pLogicalPalette->palNumEntries = static_cast<WORD>(iCount);
    for (int i = 0; i < iCount; ++i) {
        PALETTEENTRY& entry = pLogicalPalette->palPalEntry[i];
        entry.peRed = pColours[4 * i + 2];
        entry.peGreen = pColours[4 * i + 1];
        entry.peBlue = pColours[4 * i];
        entry.peFlags = 0;
    }
}
