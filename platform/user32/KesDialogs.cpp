// Dialogs made from the program's templates, modal and modeless.
#include "KesDisplayDriver.h"
#include "KesModalLoop.h"
#include "KesSystemClasses.h"

using namespace kes::user32;

namespace {

// Converts dialog units to pixels as units * baseUnit / divisor, rounding halves away from zero.
// The product is formed in long long so a large unit count cannot overflow int. Example: 3 units,
// base 6, divisor 4 gives (18 + 2) / 4 = 5; -3 units gives (-18 - 2) / 4 = -5.
int Scale(int units, int baseUnit, int divisor) {
    // Rounded to the nearest pixel, as the dialog manager converts units.
    const long long product = static_cast<long long>(units) * baseUnit;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

HFONT MakeDialogFont(const KesDialogTemplate& dialogTemplate) {
    // A negative height asks GDI for the character height rather than the cell height. An 8-point
    // font gives Scale(8, 96, 72) = (768 + 36) / 72 = 11, so the height is -11.
    const int height = -Scale(dialogTemplate.pointSize, kPixelsPerInch, kPointsPerInch);
    return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                       dialogTemplate.faceName ? dialogTemplate.faceName : "");
}

// Returns the dialog's top-left corner. A child dialog gets it relative to its parent's client
// area; a popup gets it in screen coordinates. Template x is scaled by a quarter and y by an
// eighth of the base units.
POINT Place(const KesDialogTemplate& dialogTemplate, HWND parent, POINT size, POINT baseUnits) {
    const POINT offset = {Scale(dialogTemplate.x, baseUnits.x, 4),
                          Scale(dialogTemplate.y, baseUnits.y, 8)};
    // WS_CHILD is tested first, so a child dialog that also has DS_CENTER is not centred.
    if (dialogTemplate.style & WS_CHILD)
        return offset;
    if (dialogTemplate.style & DS_CENTER) {
        const POINT screen = KesCurrentDisplayDriver().ScreenSize();
        // Centring ignores the template's x and y. A 300x200 dialog on a 1024x768 screen lands at
        // (362, 284).
        return {(screen.x - size.x) / 2, (screen.y - size.y) / 2};
    }
    // A popup dialog is placed from its owner's client area.
    POINT origin = {0, 0};
    if (auto owner = WindowModel::Current().Find(TopLevelOf(parent)))
        origin = ClientOrigin(*owner);
    return {origin.x + offset.x, origin.y + offset.y};
}

}  // namespace

// Builds the dialog hidden and creates its controls in template order. It then sends
// WM_INITDIALOG, places the focus, and shows the dialog only if the template asks. Any failure
// returns null with the last error set.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const KesDialogTemplate* dialogTemplate,
                                HWND parent, DLGPROC dialogProc, LPARAM initParam) {
    // A template with itemCount 0 may have null items; a nonzero count needs an item array.
    if (!dialogTemplate || (dialogTemplate->itemCount && !dialogTemplate->items)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const KesDialogTemplate& t = *dialogTemplate;
    const bool setFont = (t.style & DS_SETFONT) != 0;
    // Without DS_SETFONT, the base units are asked for an empty face name and point size 0.
    const POINT baseUnits = KesCurrentDisplayDriver().DialogBaseUnits(
        setFont && t.faceName ? t.faceName : "", setFont ? t.pointSize : 0);
    const RECT insets = FrameInsets(t.style, t.exStyle);
    // The template's cx and cy size the client area, so the frame insets are added to get the
    // outer size. With base units (6, 13), cx 200 gives 300 pixels and cy 100 gives (1300 + 4) / 8
    // = 163 pixels, before the insets.
    const POINT size = {Scale(t.cx, baseUnits.x, 4) + insets.left + insets.right,
                        Scale(t.cy, baseUnits.y, 8) + insets.top + insets.bottom};
    const POINT at = Place(t, parent, size, baseUnits);

    // The dialog keys walk into a dialog inside a dialog.
    const DWORD exStyle = t.style & DS_CONTROL ? t.exStyle | WS_EX_CONTROLPARENT : t.exStyle;
    // WS_VISIBLE is stripped so the controls and WM_INITDIALOG run before anything is shown.
    HWND dialog =
        CreateWindowExA(exStyle, kDialogClass, t.caption ? t.caption : "", t.style & ~WS_VISIBLE,
                        at.x, at.y, size.x, size.y, parent, nullptr, instance, nullptr);
    if (!dialog)
        return nullptr;
    // DefDlgProcA reads this slot on every message. It must be set before WM_SETFONT and
    // WM_INITDIALOG are sent to the dialog.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dialogProc));
    HFONT font = setFont ? MakeDialogFont(t) : nullptr;
    auto window = WindowModel::Current().Find(dialog);
    // The font is recorded on the dialog's model entry; it stays null when DS_SETFONT is absent.
    window->ownedFont = font;

    for (WORD i = 0; i < t.itemCount; ++i) {
        const KesDialogItem& item = t.items[i];
        // WS_CHILD is forced on each item. The id travels in the menu argument, which is the
        // control id for a child window.
        HWND control = CreateWindowExA(
            item.exStyle, item.className, item.text ? item.text : "", item.style | WS_CHILD,
            Scale(item.x, baseUnits.x, 4), Scale(item.y, baseUnits.y, 8),
            Scale(item.cx, baseUnits.x, 4), Scale(item.cy, baseUnits.y, 8), dialog,
            reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
        // One failed control destroys the whole dialog. The creation error is saved first and
        // restored afterwards, so DestroyWindow cannot overwrite it.
        if (!control) {
            const DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        if (font)
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first default push button of the template is the dialog's default.
        if (!window->defaultId && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            window->defaultId = item.id;
    }
    // The dialog receives its font only after every control has it.
    if (font)
        SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A dialog procedure that answers TRUE leaves the focus to the dialog
    // manager: the first tab stop gets it.
    const HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The candidate focus goes out as wParam. A nonzero answer asks for the focus to be placed
    // there.
    const LRESULT placeFocus =
        SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam);
    // The dialog procedure may destroy the dialog while handling WM_INITDIALOG; then null is
    // returned.
    if (!IsWindow(dialog))
        return nullptr;
    // Focus is placed only if the candidate is still a child of the dialog after WM_INITDIALOG.
    if (placeFocus && focus && IsChild(dialog, focus))
        DialogSetFocus(focus);
    if (t.style & WS_VISIBLE)
        ShowWindow(dialog, SW_SHOW);
    return dialog;
}

// Returns the value given to EndDialog. It returns -1 when the template or owner is missing or
// creation fails, and IDCANCEL when the modal loop is abandoned.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                        LPARAM initParam) {
    HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
    HGLOBAL data = resource ? LoadResource(instance, resource) : nullptr;
    const auto* dialogTemplate =
        data ? static_cast<const KesDialogTemplate*>(LockResource(data)) : nullptr;
    if (!dialogTemplate)
        return -1;
    // A null owner is allowed; a non-null owner that does not exist fails.
    if (owner && !FindWindowOrFail(owner))
        return -1;
    HWND ownerWindow = TopLevelOf(owner);
    // The owner's focus comes back to it when the dialog is gone.
    const HWND ownerFocus = GetFocus();
    // The template is copied, so the resource data is left untouched. WS_CHILD is removed so the
    // dialog becomes a popup placed from its owner. WS_VISIBLE is removed so showing waits until
    // the owner is disabled.
    KesDialogTemplate popup = *dialogTemplate;
    popup.style &= ~(WS_VISIBLE | WS_CHILD);
    HWND dialog = CreateDialogIndirectParamA(instance, &popup, ownerWindow, dialogProc, initParam);
    if (!dialog)
        return -1;
    // The owner takes no input while its dialog runs.
    const bool disableOwner = ownerWindow && IsWindowEnabled(ownerWindow);
    // The owner is disabled only when it was enabled. An owner that was already disabled therefore
    // stays disabled afterwards.
    if (disableOwner)
        EnableWindow(ownerWindow, FALSE);
    // If EndDialog ran during WM_INITDIALOG, the dialog is never shown and the loop returns at
    // once.
    if (!WindowModel::Current().Find(dialog)->modalEnded)
        ShowWindow(dialog, SW_SHOW);
    const INT_PTR result = RunModalLoop(dialog, IDCANCEL);
    if (disableOwner)
        EnableWindow(ownerWindow, TRUE);
    // The dialog procedure may already have destroyed the dialog.
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    // The saved focus is restored only when no window holds the focus and the saved window still
    // exists.
    if (!GetFocus() && ownerFocus && IsWindow(ownerFocus))
        SetFocus(ownerFocus);
    return result;
}

// Only marks the window. The modal loop sees the flag on its next turn, and DialogBoxParamA
// destroys the window afterwards.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto window = FindWindowOrFail(dialog);
    if (!window)
        return FALSE;
    window->modalEnded = true;
    window->modalResult = result;
    return TRUE;
}

// The dialog procedure sees each message first, and a nonzero return means it handled the message.
// The result of WM_INITDIALOG, or of a message after which the dialog is gone, is returned as is.
// Any other handled message returns the value stored in DWLP_MSGRESULT.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC))) {
        if (const INT_PTR handled = proc(dialog, message, wParam, lParam)) {
            if (message == WM_INITDIALOG || !IsWindow(dialog))
                return handled;
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
        }
    }
    switch (message) {
    case WM_CLOSE: {
        // The close box is the Cancel button, when that can be pressed.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        // With no Cancel control, the command still goes out, carrying a null lParam. A disabled
        // Cancel button makes the close box do nothing.
        if (!cancel || IsWindowEnabled(cancel))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_INITDIALOG:
        // An unhandled WM_INITDIALOG answers 0, so CreateDialogIndirectParamA places no focus.
        return 0;
    case DM_GETDEFID: {
        auto window = WindowModel::Current().Find(dialog);
        // The id is in the low word and DC_HASDEFID in the high word; 0 means no default is set.
        return window && window->defaultId ? MAKELONG(window->defaultId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        if (auto window = WindowModel::Current().Find(dialog)) {
            // A low word of 0 clears the default. TRUE is returned even when the window is not in
            // the model.
            window->defaultId = static_cast<int>(LOWORD(wParam));
            RefreshDefaultFrame(dialog);
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        // lParam TRUE: wParam is the control; else the next (0) or previous tab stop.
        HWND target = reinterpret_cast<HWND>(wParam);
        if (!LOWORD(lParam)) {
            const HWND focus = GetFocus();
            // The search starts from the focus only when the focus is inside this dialog. A
            // nonzero wParam walks backwards.
            target = GetNextDlgTabItem(dialog, focus && IsChild(dialog, focus) ? focus : nullptr,
                                       wParam != 0);
        }
        if (target && IsChild(dialog, target))
            DialogSetFocus(target);
        return 0;
    }
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

namespace kes::user32 {

// The dialog class's window procedure sends every message through DefDlgProcA.
LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(dialog, message, wParam, lParam);
}

}  // namespace kes::user32
