// Window rectangles, coordinates and the screen's metrics.
#include <algorithm>

#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

namespace {

// Sets ERROR_INVALID_PARAMETER for a null output pointer and returns false.
bool CheckOut(const void* out) {
    if (!out)
        SetLastError(ERROR_INVALID_PARAMETER);
    return out != nullptr;
}

}  // namespace

BOOL GetWindowRect(HWND handle, LPRECT rect) {
    auto window = FindWindowOrFail(handle);
    if (!window || !CheckOut(rect))
        return FALSE;
    POINT origin = {window->rect.left, window->rect.top};
    // A child's stored rectangle is relative to its parent's client area, so the parent's client
    // origin is added. A child at (10, 20) in a parent whose client origin is (100, 130) reports
    // (110, 150).
    if (window->style & WS_CHILD) {
        // When the parent is not in the model, the stored rectangle is returned unchanged.
        if (auto parent = WindowModel::Current().Find(window->parent)) {
            const POINT parentOrigin = ClientOrigin(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    *rect = {origin.x, origin.y, origin.x + window->rect.right - window->rect.left,
             origin.y + window->rect.bottom - window->rect.top};
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    auto window = FindWindowOrFail(handle);
    if (!window || !CheckOut(rect))
        return FALSE;
    const RECT insets = FrameInsets(window->style, window->exStyle);
    // The client size is the window size minus the frame insets. It is clamped at zero, and its
    // origin is always (0, 0).
    const LONG width = window->rect.right - window->rect.left - insets.left - insets.right;
    const LONG height = window->rect.bottom - window->rect.top - insets.top - insets.bottom;
    *rect = {0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
    auto window = FindWindowOrFail(handle);
    if (!window || !CheckOut(point))
        return FALSE;
    // ClientOrigin gives the client area's top-left corner in screen coordinates.
    const POINT origin = ClientOrigin(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
    auto window = FindWindowOrFail(handle);
    if (!window || !CheckOut(point))
        return FALSE;
    const POINT origin = ClientOrigin(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return FALSE;
    // A negative width or height is stored as zero.
    window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // The driver is told of the move before any repaint is asked for.
    KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Placement);
    if (repaint)
        InvalidateRect(handle, nullptr, TRUE);
    return TRUE;
}

int GetSystemMetrics(int index) {
    // The screen is a single monitor at (0, 0), sized by the display driver.
    const POINT screen = KesCurrentDisplayDriver().ScreenSize();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return screen.x;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return screen.y;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
        return 1;
    case SM_CYCAPTION:
        // The WS_CAPTION bits include WS_DLGFRAME's bits. Subtracting the dialog frame's top inset
        // leaves only the caption bar's height.
        return FrameInsets(WS_CAPTION, 0).top - FrameInsets(WS_DLGFRAME, 0).top;
    case SM_CXBORDER:
    case SM_CYBORDER:
        // The horizontal and vertical sizes come from the same left inset.
        return FrameInsets(WS_BORDER, 0).left;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return FrameInsets(WS_DLGFRAME, 0).left;
    default:
        // Any metric not listed reads as 0.
        return 0;
    }
}
