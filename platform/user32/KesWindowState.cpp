// Visibility, enabling and the relations between windows.
#include <algorithm>

#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

// Every window from this one up to its top-level window needs WS_VISIBLE; a child whose parent is
// gone and a dead handle both count as hidden.
BOOL IsWindowVisible(HWND handle) {
    auto& model = WindowModel::Current();
    for (auto window = model.Find(handle); window; window = model.Find(window->parent)) {
        if (!(window->style & WS_VISIBLE))
            return FALSE;
        if (!(window->style & WS_CHILD))
            return TRUE;
    }
    return FALSE;
}

// Only the window's own flag is read, not its parents'; a dead handle gives FALSE without setting
// an error.
BOOL IsWindowEnabled(HWND handle) {
    auto window = WindowModel::Current().Find(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// Any command other than SW_HIDE shows the window, and the return is the visibility before the
// call. When nothing changes, no message is sent.
BOOL ShowWindow(HWND handle, int command) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return FALSE;
    const bool wasVisible = (window->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        // WM_SHOWWINDOW is sent before the style changes, so the procedure still sees the old
        // visibility.
        SendMessageA(handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (show) {
            window->style |= WS_VISIBLE;
            InvalidateRect(handle, nullptr, TRUE);
        } else {
            window->style &= ~WS_VISIBLE;
            // Hiding takes the focus from this window and everything below it.
            DropFocusWithin(handle);
        }
        KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Visibility);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return FALSE;
    const bool wasDisabled = (window->style & WS_DISABLED) != 0;
    // Nothing changes, so no WM_ENABLE and no driver notice; the return still reports the old
    // state.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    if (enable) {
        window->style &= ~WS_DISABLED;
    } else {
        window->style |= WS_DISABLED;
        DropFocusWithin(handle);
    }
    // Unlike WM_SHOWWINDOW, WM_ENABLE arrives after the style has changed.
    SendMessageA(handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
    KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Enabled);
    return wasDisabled ? TRUE : FALSE;
}

HWND GetParent(HWND handle) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return nullptr;
    // A top-level window with no owner gives null without setting an error.
    return (window->style & WS_CHILD) ? window->parent : window->owner;
}

// Only WS_CHILD links are followed, so an owned window is never a child of its owner.
BOOL IsChild(HWND parent, HWND handle) {
    auto& model = WindowModel::Current();
    for (auto window = model.Find(handle); window && (window->style & WS_CHILD);) {
        if (window->parent == parent)
            return TRUE;
        window = model.Find(window->parent);
    }
    return FALSE;
}

HWND GetWindow(HWND handle, UINT relation) {
    auto& model = WindowModel::Current();
    auto window = FindWindowOrFail(handle);
    if (!window)
        return nullptr;
    switch (relation) {
    case GW_CHILD:
        // Children are kept in creation order, so this is the first child created that still
        // lives.
        return window->children.empty() ? nullptr : window->children.front();
    case GW_OWNER:
        return (window->style & WS_CHILD) ? nullptr : window->owner;
    case GW_HWNDNEXT: {
        // A child gets the next sibling in its parent's list, or null when it is the last one.
        if (auto parent = model.Find(window->parent); parent && (window->style & WS_CHILD)) {
            auto& siblings = parent->children;
            auto at = std::find(siblings.begin(), siblings.end(), handle);
            return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
        }
        // Top-level windows follow each other in creation order.
        const std::vector<HWND> all = model.All();
        auto at = std::find(all.begin(), all.end(), handle);
        for (++at; at < all.end(); ++at)
            if (!(model.Find(*at)->style & WS_CHILD))
                return *at;
        return nullptr;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}
