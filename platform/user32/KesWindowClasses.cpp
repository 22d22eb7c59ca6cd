// RegisterClassA and GetClassNameA.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "KesWindowModel.h"

using namespace kes::user32;

// Rejects a null, empty or integer-resource name, a null procedure, and extra bytes outside 0 to
// 1024 before anything is stored.
WORD RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !*windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || !windowClass->lpfnWndProc ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& model = WindowModel::Current();
    // AddClass compares names without case, so "button" fails against the system "BUTTON" that
    // every thread's model already holds.
    if (!model.AddClass({windowClass->lpszClassName, windowClass->lpfnWndProc,
                         windowClass->cbWndExtra, windowClass->hInstance})) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // An atom is a small number that names the class; ours count from 0xC000.
    static std::atomic<WORD> nextAtom = 0xC000;
    return nextAtom++;
}

int GetClassNameA(HWND handle, LPSTR className, int maxCount) {
    auto window = FindWindowOrFail(handle);
    // A dead handle has already set ERROR_INVALID_WINDOW_HANDLE through FindWindowOrFail; only a
    // bad buffer on a live window sets ERROR_INSUFFICIENT_BUFFER.
    if (!window || !className || maxCount <= 0) {
        if (window)
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string& name = window->windowClass->name;
    // One byte is kept for the terminator: "BUTTON" with maxCount 4 copies "BUT" and returns 3.
    const size_t count = std::min(name.size(), static_cast<size_t>(maxCount) - 1);
    std::memcpy(className, name.data(), count);
    className[count] = '\0';
    return static_cast<int>(count);
}
