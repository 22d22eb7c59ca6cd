// Window data: the standard values and the class's extra bytes.
#include <cstring>

#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

namespace {

// A dialog's extra bytes are pointer-sized slots; a 32-bit write there fills
// the whole slot, so that DWL_MSGRESULT -1 reads back as -1.
bool SlotOf(const Window& window, int index, size_t size) {
    // The standard GWL indexes are negative and are handled before this check, so any negative
    // index here is refused.
    return index >= 0 && static_cast<size_t>(index) + size <= window.extra.size();
}

// On a 64-bit build, index 8 of a dialog is read as 8 bytes even through GetWindowLongA, while
// index 4 is not slot-aligned and stays a 4-byte read.
LONG_PTR ReadExtra(const Window& window, int index, size_t size) {
    if (window.dialog && index % static_cast<int>(sizeof(LONG_PTR)) == 0)
        size = sizeof(LONG_PTR);
    // memcpy is used because the index may fall at any byte of the vector, with no alignment for a
    // LONG or LONG_PTR.
    if (size == sizeof(LONG)) {
        LONG value;
        std::memcpy(&value, window.extra.data() + index, sizeof value);
        return value;
    }
    LONG_PTR value;
    std::memcpy(&value, window.extra.data() + index, sizeof value);
    return value;
}

void WriteExtra(Window& window, int index, size_t size, LONG_PTR value) {
    if (window.dialog && index % static_cast<int>(sizeof(LONG_PTR)) == 0)
        size = sizeof(LONG_PTR);
    if (size == sizeof(LONG)) {
        // Only the low 32 bits are kept; the bytes after them in the vector are left as they were.
        const LONG narrow = static_cast<LONG>(value);
        std::memcpy(window.extra.data() + index, &narrow, sizeof narrow);
    } else {
        std::memcpy(window.extra.data() + index, &value, sizeof value);
    }
}

// The standard indexes read fields of the Window, and every other index reads the class's extra
// bytes. On failure it returns false with the last error set, and the public functions then return
// 0.
bool Get(HWND handle, int index, size_t size, LONG_PTR& value) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return false;
    switch (index) {
    case GWLP_WNDPROC:
        value = reinterpret_cast<LONG_PTR>(window->proc);
        return true;
    case GWLP_HINSTANCE:
        value = reinterpret_cast<LONG_PTR>(window->instance);
        return true;
    // Like GetParent: a child gives its parent, a top-level window its owner.
    case GWLP_HWNDPARENT:
        value =
            reinterpret_cast<LONG_PTR>((window->style & WS_CHILD) ? window->parent : window->owner);
        return true;
    case GWLP_ID:
        value = window->id;
        return true;
    // The style goes through LONG, so a style with WS_POPUP (0x80000000) comes back sign-extended
    // from GetWindowLongPtrA, the same value that GetWindowLongA gives.
    case GWL_STYLE:
        value = static_cast<LONG>(window->style);
        return true;
    case GWL_EXSTYLE:
        value = static_cast<LONG>(window->exStyle);
        return true;
    case GWLP_USERDATA:
        value = window->userData;
        return true;
    default:
        if (!SlotOf(*window, index, size)) {
            SetLastError(ERROR_INVALID_INDEX);
            return false;
        }
        value = ReadExtra(*window, index, size);
        return true;
    }
}

// Get runs first: it fills previous and refuses a dead handle or an extra-byte index out of range,
// so WriteExtra is reached only for bytes that exist. A refusal leaves the window unchanged.
bool Set(HWND handle, int index, size_t size, LONG_PTR value, LONG_PTR& previous) {
    auto window = FindWindowOrFail(handle);
    if (!window || !Get(handle, index, size, previous))
        return false;
    switch (index) {
    case GWLP_WNDPROC:
        // previous is already filled at this point, but the caller still returns 0 on false.
        if (!value) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        window->proc = reinterpret_cast<WNDPROC>(value);
        return true;
    case GWLP_HINSTANCE:
        window->instance = reinterpret_cast<HINSTANCE>(value);
        return true;
    case GWLP_HWNDPARENT:
        SetLastError(ERROR_INVALID_INDEX);  // windows are not moved between parents
        return false;
    case GWLP_ID:
        window->id = static_cast<int>(value);
        return true;
    case GWL_STYLE: {
        const DWORD before = window->style;
        window->style = static_cast<DWORD>(value);
        // XOR keeps the bits that flipped; only a change in WS_VISIBLE or WS_DISABLED is told to
        // the driver, and other style bits change silently.
        if ((before ^ window->style) & WS_VISIBLE)
            KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Visibility);
        if ((before ^ window->style) & WS_DISABLED)
            KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Enabled);
        return true;
    }
    case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(value);
        return true;
    case GWLP_USERDATA:
        window->userData = value;
        return true;
    default:
        WriteExtra(*window, index, size, value);
        return true;
    }
}

}  // namespace

// A failure returns 0, the same as a stored zero.
LONG GetWindowLongA(HWND window, int index) {
    LONG_PTR value = 0;
    return Get(window, index, sizeof(LONG), value) ? static_cast<LONG>(value) : 0;
}

// The previous value is truncated to LONG, so for GWLP_WNDPROC on a 64-bit build only its low half
// comes back.
LONG SetWindowLongA(HWND window, int index, LONG value) {
    LONG_PTR previous = 0;
    return Set(window, index, sizeof(LONG), value, previous) ? static_cast<LONG>(previous) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    LONG_PTR value = 0;
    return Get(window, index, sizeof(LONG_PTR), value) ? value : 0;
}

// Passing sizeof(LONG_PTR) makes extra-byte reads and writes pointer-wide, whatever the window's
// class.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    LONG_PTR previous = 0;
    return Set(window, index, sizeof(LONG_PTR), value, previous) ? previous : 0;
}
