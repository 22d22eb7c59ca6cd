// Dialog controls by id.
#include "KesWindowModel.h"

using namespace kes::user32;

HWND GetDlgItem(HWND dialog, int id) {
    auto window = FindWindowOrFail(dialog);
    if (!window)
        return nullptr;
    auto& model = WindowModel::Current();
    // Only direct children are searched, and the first one with the id wins.
    for (HWND child : window->children)
        if (model.Find(child)->id == id)
            return child;
    // An unknown id sets this error. A bad dialog handle has already returned null through
    // FindWindowOrFail.
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND handle) {
    auto window = FindWindowOrFail(handle);
    // Only windows with WS_CHILD report an id; any other window gives 0.
    return window && (window->style & WS_CHILD) ? window->id : 0;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
    // The buffer is emptied first, so a missing control leaves an empty string rather than stale
    // text.
    if (text && maxCount > 0)
        text[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextA(control, text, maxCount)) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    // A missing control yields 0, which reads as BST_UNCHECKED.
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}
