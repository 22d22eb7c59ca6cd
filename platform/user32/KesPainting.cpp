// Painting: which windows need it, and device contexts for drawing.
#include "KesDeviceContexts.h"
#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

namespace {

// This callback receives each picture drawn into a window device context and passes it to the
// display driver.
void PaintThroughDriver(HWND window, int x, int y, const KesImage& image) {
    KesCurrentDisplayDriver().DrawImage(window, x, y, image);
}

}  // namespace

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    auto window = FindWindowOrFail(handle);
    if (!window || !paint) {
        if (window)
            SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *paint = {};
    paint->hdc = kes::gdi32::CreateWindowDC(handle, PaintThroughDriver);
    // The paint rectangle is always the whole client area, because InvalidateRect keeps no region.
    GetClientRect(handle, &paint->rcPaint);
    // The flag is cleared here, so no further WM_PAINT is made for this window until it is
    // invalidated again.
    window->needsPaint = false;
    return paint->hdc;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
    if (!FindWindowOrFail(handle) || !paint)
        return FALSE;
    kes::gdi32::ReleaseWindowDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND handle) {
    // A null handle is allowed and gives a device context for no window.
    if (handle && !FindWindowOrFail(handle))
        return nullptr;
    return kes::gdi32::CreateWindowDC(handle, PaintThroughDriver);
}

int ReleaseDC(HWND /*window*/, HDC dc) {
    // The window argument is unused; the result is 1 only when the context was released.
    return kes::gdi32::ReleaseWindowDC(dc) ? 1 : 0;
}

BOOL InvalidateRect(HWND handle, const RECT* /*rect*/, BOOL /*erase*/) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return FALSE;
    window->needsPaint = true;
    // The rectangle and erase flag are ignored: the window and every descendant are marked.
    for (HWND child : window->children)
        InvalidateRect(child, nullptr, TRUE);
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return FALSE;
    if (window->needsPaint && IsWindowVisible(handle)) {
        SendMessageA(handle, WM_PAINT, 0, 0);
        // The flag is cleared even if the procedure never called BeginPaint, so the window is not
        // painted again.
        window->needsPaint = false;
    }
    return TRUE;
}
