// The standard controls: static texts and frames, buttons and check boxes.
#include "KesDisplayDriver.h"
#include "KesSystemClasses.h"

namespace kes::user32 {

namespace {

constexpr int kCheckState = 0;

bool IsCheckBox(HWND window) {
    const DWORD type = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

void SetCheck(HWND window, LONG state) {
    if (GetWindowLongA(window, kCheckState) == state)
        return;
    SetWindowLongA(window, kCheckState, state);
    KesCurrentDisplayDriver().WindowChanged(window, KesWindowChange::State);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case BM_GETCHECK:
        return IsCheckBox(window) ? GetWindowLongA(window, kCheckState) : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckBox(window))
            SetCheck(window, wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
        return 0;
    case BM_CLICK: {
        if (!AcceptsInput(window))
            return 0;
        const DWORD type = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX)
            SetCheck(window, GetWindowLongA(window, kCheckState) == BST_CHECKED ? BST_UNCHECKED
                                                                                : BST_CHECKED);
        const int id = GetDlgCtrlID(window);
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace kes::user32
