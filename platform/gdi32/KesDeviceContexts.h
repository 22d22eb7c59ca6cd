// Device contexts: a window to draw into and the palette selected there.
// user32 makes them for BeginPaint and GetDC.
#pragma once

#include "KesWindows.h"

namespace kes::gdi32 {

struct DeviceContext {
    HWND window = nullptr;  // null: the screen
    HPALETTE palette = nullptr;
};

HDC CreateWindowDC(HWND window);
// False for a handle that is not a live device context.
bool ReleaseWindowDC(HDC dc);
// Null (and ERROR_INVALID_HANDLE) for a handle that is not a live device context.
DeviceContext* FindDC(HDC dc);

}  // namespace kes::gdi32
