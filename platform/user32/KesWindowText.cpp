// Window texts.
#include "KesWindowModel.h"

using namespace kes::user32;

// The buffer is emptied before any check, so a caller reading it after a failure finds an empty
// string; the count is the procedure's answer to WM_GETTEXT.
int GetWindowTextA(HWND window, LPSTR text, int maxCount) {
    if (text && maxCount > 0)
        text[0] = '\0';
    if (!FindWindowOrFail(window) || !text || maxCount <= 0)
        return 0;
    return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                         reinterpret_cast<LPARAM>(text)));
}

// The length is whatever the window procedure answers to WM_GETTEXTLENGTH.
int GetWindowTextLengthA(HWND window) {
    return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
}

// Null text is sent as an empty string, and success is a nonzero WM_SETTEXT answer.
BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!FindWindowOrFail(window))
        return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                           : FALSE;
}
