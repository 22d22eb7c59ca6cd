// The keyboard focus, the key state and the default push button's frame.
#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

namespace {

// A control counts as a push button when WM_GETDLGCODE reports either the default or the plain
// push-button code.
bool IsPushButton(HWND window) {
    return (SendMessageA(window, WM_GETDLGCODE, 0, 0) &
            (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Push buttons anywhere in the dialog, inside its child dialogs too.
void CollectPushButtons(HWND parent, std::vector<HWND>& buttons) {
    auto window = WindowModel::Current().Find(parent);
    if (!window)
        return;
    // The loop walks a copy, so a window procedure that changes the child list while answering
    // does not disturb it.
    const std::vector<HWND> children = window->children;
    for (HWND child : children) {
        if (IsPushButton(child))
            buttons.push_back(child);
        CollectPushButtons(child, buttons);
    }
}

// The search is depth-first in child order. A child's own id is checked before its descendants,
// and the first match wins.
HWND FindControlBelow(HWND parent, int id) {
    auto window = WindowModel::Current().Find(parent);
    if (!window)
        return nullptr;
    for (HWND child : window->children) {
        if (GetDlgCtrlID(child) == id)
            return child;
        if (HWND inner = FindControlBelow(child, id))
            return inner;
    }
    return nullptr;
}

void TellDriver(HWND window) {
    if (window && IsWindow(window))
        KesCurrentDisplayDriver().WindowChanged(window, KesWindowChange::Focus);
}

}  // namespace

namespace kes::user32 {

void DropFocusWithin(HWND window) {
    const HWND focus = WindowModel::Current().focus;
    // Clears the focus when the window itself, or any window below it, holds it.
    if (focus && (focus == window || IsChild(window, focus)))
        SetFocus(nullptr);
}

HWND DialogOf(HWND handle) {
    auto& model = WindowModel::Current();
    auto window = model.Find(TopLevelOf(handle));
    // Returns the top-level window when it is a dialog, else null.
    return window && window->dialog ? window->handle : nullptr;
}

void RefreshDefaultFrame(HWND dialog) {
    auto window = WindowModel::Current().Find(dialog);
    if (!window || !window->dialog)
        return;
    const HWND focus = GetFocus();
    HWND framed = nullptr;
    // A focused push button inside the dialog takes the default frame. Otherwise the control with
    // the default id takes it. Every other push button is set back to plain.
    if (focus && IsChild(dialog, focus) && IsPushButton(focus))
        framed = focus;
    else if (window->defaultId)
        framed = FindControlBelow(dialog, window->defaultId);
    std::vector<HWND> buttons;
    CollectPushButtons(dialog, buttons);
    for (HWND button : buttons)
        SendMessageA(button, BM_SETSTYLE, button == framed ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                     TRUE);
}

void DialogSetFocus(HWND control) {
    if (!control)
        return;
    // Edit-like controls get their whole text selected before they take the focus.
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

}  // namespace kes::user32

// Returns the previous focus, counting a handle no longer in the model as null. A null handle
// clears the focus. The model changes first, then WM_KILLFOCUS and WM_SETFOCUS are sent, then the
// default frames of both dialogs are refreshed, and the driver is told last.
HWND SetFocus(HWND handle) {
    auto& model = WindowModel::Current();
    if (handle && !FindWindowOrFail(handle))
        return nullptr;
    const HWND previous = model.Find(model.focus) ? model.focus : nullptr;
    if (handle == previous)
        return previous;
    model.focus = handle;
    if (previous)
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    // A window told of losing the focus may have moved it on already.
    if (handle && model.focus == handle)
        SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    const HWND before = previous ? DialogOf(previous) : nullptr;
    const HWND after = handle ? DialogOf(handle) : nullptr;
    // A null dialog makes RefreshDefaultFrame return at once. The second refresh is skipped when
    // both windows are in the same dialog.
    RefreshDefaultFrame(before);
    if (after != before)
        RefreshDefaultFrame(after);
    TellDriver(previous);
    TellDriver(handle);
    return previous;
}

HWND GetFocus() {
    auto& model = WindowModel::Current();
    return model.Find(model.focus) ? model.focus : nullptr;
}

SHORT GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    // -128 sets the high bit, so a key that is down reads negative. Key codes outside 0..255 read
    // as up.
    return WindowModel::Current().keysDown[static_cast<size_t>(virtualKey)]
               ? static_cast<SHORT>(-128)
               : static_cast<SHORT>(0);
}
