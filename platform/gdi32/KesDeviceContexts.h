// Device contexts: a window to draw into and the palette selected there.
// user32 makes them for BeginPaint and GetDC.
#pragma once

#include "KesImage.h"
#include "KesWindows.h"

namespace kes::gdi32 {

// Shows a picture drawn into a window: user32, which knows who presents the
// windows, hands one over with each device context it makes.
using WindowPainter = void (*)(HWND window, int x, int y, const KesImage& image);

struct DeviceContext {
    HWND window = nullptr;  // null: the screen
    HPALETTE palette = nullptr;
    WindowPainter painter = nullptr;
};

HDC CreateWindowDC(HWND window, WindowPainter painter);
// False for a handle that is not a live device context.
bool ReleaseWindowDC(HDC dc);
// Null (and ERROR_INVALID_HANDLE) for a handle that is not a live device context.
DeviceContext* FindDC(HDC dc);

}  // namespace kes::gdi32
