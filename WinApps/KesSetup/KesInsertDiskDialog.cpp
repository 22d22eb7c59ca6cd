#include "KesInsertDiskDialog.h"

#include "KesControlTemplate.h"
#include "KesFolderBrowse.h"

namespace {

constexpr int kPromptId = 1012;
constexpr int kLocationEditId = 1010;
constexpr int kBrowseId = 1011;
constexpr int kPathSize = 1024;

}  // namespace

KesInsertDiskDialog::KesInsertDiskDialog(HWND parent, int diskNumber)
    : KesAPIDialog(104, parent), iDiskNumber(diskNumber) {}

void KesInsertDiskDialog::OnInitDialog() {
    KesFillControlTemplate(hDialog, kPromptId, iDiskNumber);
    SetDlgItemTextA(hDialog, kLocationEditId, strLocation);
    SendMessageA(GetDlgItem(hDialog, kLocationEditId), EM_SETSEL, 0, -1);
}

void KesInsertDiskDialog::ReadLocation() {
    char location[kPathSize] = {};
    GetDlgItemTextA(hDialog, kLocationEditId, location, kPathSize);
    strLocation = location;
}

void KesInsertDiskDialog::OnOK() {
    ReadLocation();
    // The location as a full path, shown before the dialog closes: a folder
    // typed from the current one, or in the host's own spelling, is looked
    // for where the user meant it.
    char full[kPathSize] = {};
    const DWORD length = GetFullPathNameA(strLocation, kPathSize, full, nullptr);
    if (length > 0 && length < kPathSize) {
        strLocation = full;
        SetDlgItemTextA(hDialog, kLocationEditId, strLocation);
    }
    KesAPIDialog::OnOK();
}

void KesInsertDiskDialog::OnCommand(int id, LPARAM /*lParam*/) {
    if (id != kBrowseId)
        return;
    ReadLocation();
    if (KesBrowseForFolder(hDialog, strLocation))
        SetDlgItemTextA(hDialog, kLocationEditId, strLocation);
}
