// The standard controls: static texts and frames, buttons and check boxes.
#include "KesDisplayDriver.h"
#include "KesSystemClasses.h"

namespace kes::user32 {

namespace {

// The two values live in the window's extra longs at offsets 0 and 4, read and written with
// Get/SetWindowLongA.
constexpr int kCheckState = 0;
constexpr int kSpaceDown = 4;  // Space went down on the button; it acts when Space comes up

// Only these two types keep a check state. Every other button answers BM_GETCHECK with
// BST_UNCHECKED and ignores BM_SETCHECK.
bool IsCheckBox(HWND window) {
    const DWORD type = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// An unchanged state returns early, so the display driver hears only about real changes.
void SetCheck(HWND window, LONG state) {
    if (GetWindowLongA(window, kCheckState) == state)
        return;
    SetWindowLongA(window, kCheckState, state);
    KesCurrentDisplayDriver().WindowChanged(window, KesWindowChange::State);
}

DWORD TypeOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
}

// Only the BS_TYPEMASK bits are replaced, and the other style bits are kept.
void SetType(HWND window, DWORD type) {
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    if ((style & BS_TYPEMASK) == type)
        return;
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | type));
    KesCurrentDisplayDriver().WindowChanged(window, KesWindowChange::State);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE)
        return DLGC_STATIC;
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
    case WM_GETDLGCODE:
        switch (TypeOf(window)) {
        case BS_PUSHBUTTON:
            // Push buttons say whether they are the default, which lets the dialog's Return key
            // press the focused one.
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        default:
            return DLGC_BUTTON;
        }
    case BM_SETSTYLE:
        // Only the push button types trade places: the dialog moves the default frame.
        if ((TypeOf(window) == BS_PUSHBUTTON || TypeOf(window) == BS_DEFPUSHBUTTON) &&
            (wParam == BS_PUSHBUTTON || wParam == BS_DEFPUSHBUTTON))
            SetType(window, static_cast<DWORD>(wParam));
        return 0;
    case WM_KEYDOWN:
        // Space down only arms the button. The click happens on Space up, and losing the focus in
        // between disarms it.
        if (wParam == VK_SPACE)
            SetWindowLongA(window, kSpaceDown, TRUE);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && GetWindowLongA(window, kSpaceDown)) {
            SetWindowLongA(window, kSpaceDown, FALSE);
            SendMessageA(window, BM_CLICK, 0, 0);
        }
        return 0;
    case WM_KILLFOCUS:
        SetWindowLongA(window, kSpaceDown, FALSE);
        return 0;
    case BM_CLICK: {
        // A button that does not accept input takes no focus and notifies no one.
        if (!AcceptsInput(window))
            return 0;
        // A click takes the focus, as a mouse press on the button does.
        SetFocus(window);
        const DWORD type = TypeOf(window);
        // Only the auto check box toggles itself. A plain BS_CHECKBOX just notifies, leaving its
        // parent to set the state.
        if (type == BS_AUTOCHECKBOX)
            SetCheck(window, GetWindowLongA(window, kCheckState) == BST_CHECKED ? BST_UNCHECKED
                                                                                : BST_CHECKED);
        const int id = GetDlgCtrlID(window);
        // The parent gets the control's id in the low word, which GetDlgCtrlID gives as 0 for a
        // window that is not a child.
        SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace kes::user32
