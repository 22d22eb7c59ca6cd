/*
 * Runs a dialog resource modally with DialogBoxParamA, passing the object as the creation
 * parameter. At WM_INITDIALOG the static DialogProc stores that pointer in the window's user data
 * and routes every later message to HandleMessage. HandleMessage maps initialisation, OK, Cancel
 * and other commands onto virtual hooks. The default OK and Cancel end the dialog with their own
 * id.
 */
#include "KesAPIDialog.h"

#include "KesApp.h"

KesAPIDialog::KesAPIDialog(int templateId, HWND parent)
    : iTemplateId(templateId), hParent(parent) {}

// Only a window that still exists is destroyed; DoModal clears hDialog once the modal loop
// returns.
KesAPIDialog::~KesAPIDialog() {
    if (hDialog && IsWindow(hDialog))
        DestroyWindow(hDialog);
}

int KesAPIDialog::DoModal() {
    const INT_PTR result =
        DialogBoxParamA(KesGetApp()->GetInstance(), MAKEINTRESOURCEA(iTemplateId), hParent,
                        DialogProc, reinterpret_cast<LPARAM>(this));
    // The dialog manager has destroyed the window by now.
    hDialog = nullptr;
    return static_cast<int>(result);
}

bool KesAPIDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnInitDialog();
        return true;
    }
    if (message != WM_COMMAND)
        return false;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    // Other commands reach OnCommand but report unhandled, so they still get the dialog manager's
    // default processing.
    OnCommand(id, lParam);
    return false;
}

void KesAPIDialog::OnOK() {
    EndDialog(hDialog, IDOK);
}

void KesAPIDialog::OnCancel() {
    EndDialog(hDialog, IDCANCEL);
}

void KesAPIDialog::OnInitDialog() {}

void KesAPIDialog::OnCommand(int /*id*/, LPARAM /*lParam*/) {}

INT_PTR CALLBACK KesAPIDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // lParam carries the object given to DialogBoxParamA; storing it and hDialog here lets
        // OnInitDialog and EndDialog use this window.
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
        reinterpret_cast<KesAPIDialog*>(lParam)->hDialog = window;
    }
    // Messages that arrive before WM_INITDIALOG find no pointer here and are left to the dialog
    // manager.
    auto* dialog = reinterpret_cast<KesAPIDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (dialog && dialog->HandleMessage(message, wParam, lParam))
        return TRUE;
    return FALSE;
}
