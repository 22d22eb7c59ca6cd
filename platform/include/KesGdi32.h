// Fonts, palettes and device-independent bitmaps.
#pragma once

#include "KesWin32Types.h"

#define GDI_ERROR 0xFFFFFFFFu

// Frees a font or a palette; FALSE for anything else, a stock object included.
BOOL DeleteObject(HGDIOBJ object);

// ---- fonts
#define LF_FACESIZE 32
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0

// The face name is cut to 31 characters.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// Fonts only: copies the LOGFONTA (at most size bytes); the bytes copied, 0 on failure.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);

// ---- palettes
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;  // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries entries
};

#define DEFAULT_PALETTE 15
HGDIOBJ GetStockObject(int object);  // DEFAULT_PALETTE only

// Null for a version other than 0x300 or no entries.
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Returns the palette selected before (the default palette at first), null on failure.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Displays here are true colour: the count of entries of the selected palette.
UINT RealizePalette(HDC dc);

// ---- device-independent bitmaps
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // positive: rows stored bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;  // required for BI_RLE8: the bytes of compressed bits
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

#define BI_RGB 0u
#define BI_RLE8 1u
#define DIB_RGB_COLORS 0u
#define SRCCOPY 0x00CC0020u

// Draws 8-bit (uncompressed or BI_RLE8) and 24-bit DIBs with DIB_RGB_COLORS
// and SRCCOPY, stretched to the destination. The source rectangle counts
// rows from the bottom of a bottom-up DIB. Returns the scan lines drawn
// (the source height), 0 on failure.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
