// Logical fonts. A font is a description; the display driver picks the face.
#include <algorithm>
#include <cstring>

#include "KesGdiObjects.h"

using namespace kes::gdi32;

// A null description fails with ERROR_INVALID_PARAMETER. The whole LOGFONTA is copied into the
// object table, and the last face-name byte is forced to '\0'. A name that fills all LF_FACESIZE
// bytes therefore still reads back as a terminated string.
HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    GdiObject object;
    object.kind = GdiObject::Kind::Font;
    object.font = *font;
    object.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(AddObject(std::move(object)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    // Zeroed first so the name stays terminated: strncpy writes no terminator when faceName has
    // LF_FACESIZE - 1 characters or more, and the last byte keeps its 0. A null faceName leaves
    // the name empty, and each DWORD flag keeps only its low byte.
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = static_cast<BYTE>(italic);
    font.lfUnderline = static_cast<BYTE>(underline);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&font);
}

// Answers only for fonts: a palette or a deleted handle gives 0 and ERROR_INVALID_HANDLE. A null
// buffer asks for the size; otherwise min(size, sizeof(LOGFONTA)) bytes are copied, and a negative
// size copies nothing.
int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) {
    const GdiObject* object = FindObject(handle, GdiObject::Kind::Font);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buffer)
        return static_cast<int>(sizeof(LOGFONTA));
    const int count = std::clamp(size, 0, static_cast<int>(sizeof(LOGFONTA)));
    std::memcpy(buffer, &object->font, static_cast<size_t>(count));
    return count;
}
