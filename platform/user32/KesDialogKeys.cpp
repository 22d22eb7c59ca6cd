// The dialog manager's keys: tab stops, Return, Escape and mnemonics.
#include <algorithm>
#include <vector>

#include "KesWindowModel.h"

using namespace kes::user32;

namespace {

DWORD StyleOf(HWND window) {
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
}

UINT CodeOf(HWND window, const MSG* msg = nullptr) {
    return static_cast<UINT>(
        SendMessageA(window, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

// The controls a user can reach in the dialog, in template order: shown and
// enabled (as far as their own styles and those of the dialogs between say:
// the dialog itself may still be hidden), inside child dialogs too.
void CollectControls(HWND parent, std::vector<HWND>& controls) {
    auto window = WindowModel::Current().Find(parent);
    if (!window)
        return;
    const std::vector<HWND> children = window->children;
    for (HWND child : children) {
        const DWORD style = StyleOf(child);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED))
            continue;
        if (static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT)
            CollectControls(child, controls);
        else
            controls.push_back(child);
    }
}

std::vector<HWND> ControlsOf(HWND dialog) {
    std::vector<HWND> controls;
    CollectControls(dialog, controls);
    return controls;
}

// The controls after `from` in the order, round the end and back to `from`
// itself (all of them from the first when `from` is not among them),
// backwards when asked.
std::vector<HWND> RoundFrom(std::vector<HWND> controls, HWND from, bool backwards) {
    if (backwards)
        std::reverse(controls.begin(), controls.end());
    const auto at = std::find(controls.begin(), controls.end(), from);
    if (at != controls.end())
        std::rotate(controls.begin(), at + 1, controls.end());
    return controls;
}

// The letter a control's text underlines with '&' ("&&" is a plain ampersand).
char MnemonicOf(HWND control) {
    if (CodeOf(control) & DLGC_STATIC) {
        if (StyleOf(control) & SS_NOPREFIX)
            return 0;
    }
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    for (const char* c = text; *c; ++c) {
        if (*c != '&')
            continue;
        if (c[1] != '&')
            return c[1];
        ++c;
    }
    return 0;
}

char Upper(char c) {
    const auto one = reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<unsigned char>(c)));
    return static_cast<char>(reinterpret_cast<uintptr_t>(CharUpperA(one)));
}

bool SameLetter(char a, char b) {
    return a && b && Upper(a) == Upper(b);
}

void Press(HWND button) {
    SendMessageA(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

HWND FindById(HWND dialog, int id) {
    for (HWND control : ControlsOf(dialog))
        if (GetDlgCtrlID(control) == id)
            return control;
    return nullptr;
}

// Return: the focused push button, else the default one, else IDOK.
void PressDefault(HWND dialog, HWND focus) {
    if (focus && (CodeOf(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        Press(focus);
        return;
    }
    const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defaultId) != DC_HASDEFID) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        return;
    }
    // A default button that is hidden or disabled cannot be pressed.
    if (HWND button = FindById(dialog, LOWORD(defaultId)); button && IsWindowVisible(button))
        Press(button);
}

// Alt+letter, or the letter alone: the next control after the focus whose
// text underlines it. A button is clicked and a static passes the focus on
// to the next tab stop; when two controls share the letter, the focus only
// moves between them.
bool PressMnemonic(HWND dialog, HWND focus, char letter) {
    const std::vector<HWND> order = RoundFrom(ControlsOf(dialog), focus, false);
    std::vector<HWND> matches;
    for (HWND control : order)
        if (SameLetter(MnemonicOf(control), letter))
            matches.push_back(control);
    if (matches.empty())
        return false;
    HWND found = matches.front();
    const UINT code = CodeOf(found);
    if (code & DLGC_STATIC) {
        if (HWND next = GetNextDlgTabItem(dialog, found, FALSE))
            DialogSetFocus(next);
    } else if ((code & DLGC_BUTTON) && matches.size() == 1) {
        SendMessageA(found, BM_CLICK, 0, 0);
    } else {
        DialogSetFocus(found);
    }
    return true;
}

bool HandleKeyDown(HWND dialog, HWND focus, const MSG& msg) {
    const UINT code = focus ? CodeOf(focus, &msg) : 0;
    if (code & DLGC_WANTMESSAGE)
        return false;
    switch (msg.wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        SendMessageA(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, FALSE);
        return true;
    case VK_RETURN:
        PressDefault(dialog, focus);
        return true;
    case VK_ESCAPE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    default:
        return false;
    }
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (!FindWindowOrFail(dialog))
        return nullptr;
    // Round the end back to the control itself: a lone tab stop keeps the focus.
    for (HWND candidate : RoundFrom(ControlsOf(dialog), control, previous != FALSE))
        if (StyleOf(candidate) & WS_TABSTOP)
            return candidate;
    return nullptr;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !dialog || !IsWindow(dialog) ||
        (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    const HWND focus = GetFocus() && IsChild(dialog, GetFocus()) ? GetFocus() : nullptr;
    bool handled = false;
    switch (msg->message) {
    case WM_KEYDOWN:
        handled = HandleKeyDown(dialog, focus, *msg);
        break;
    case WM_CHAR:
        // A letter typed where no characters are wanted (on a button) is a mnemonic.
        if (!focus || !(CodeOf(focus, msg) & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)))
            handled = PressMnemonic(dialog, focus, static_cast<char>(msg->wParam));
        break;
    case WM_SYSCHAR:
        PressMnemonic(dialog, focus, static_cast<char>(msg->wParam));
        handled = true;
        break;
    default:
        break;
    }
    if (!handled) {
        TranslateMessage(msg);
        DispatchMessageA(msg);
    }
    return TRUE;
}
