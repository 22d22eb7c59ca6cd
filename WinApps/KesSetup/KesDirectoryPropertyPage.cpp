#include "KesDirectoryPropertyPage.h"

#include "KesFolderBrowse.h"
#include "KesPropertySheet.h"
#include "KesSetup.h"
#include "KesWizardPages.h"

namespace {

constexpr int kDestinationEditId = 1013;
constexpr WPARAM kBrowseClicked = 1014;  // the Browse button with BN_CLICKED
constexpr int kPathSize = 1024;

}  // namespace

KesDirectoryPropertyPage::KesDirectoryPropertyPage() : KesPropertyPage(111) {}

void KesDirectoryPropertyPage::OnInitDialog() {
    KesString& destination = Setup().info.strDestination;
    if (destination.GetLength() == 0) {
        destination = Setup().GetDefaultDirectory();
        destination.AppendPath(Setup().info.strProductName);
    }
    SetDlgItemTextA(hPageWindow, kDestinationEditId, destination);
    KesPropertyPage::OnInitDialog();
}

void KesDirectoryPropertyPage::OnSetActive() {
    pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

BOOL KesDirectoryPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (wParam != kBrowseClicked)
        return KesPropertyPage::OnCommand(wParam, lParam);
    KesString& destination = Setup().info.strDestination;
    if (KesBrowseForFolder(hPageWindow, destination))
        SetDlgItemTextA(hPageWindow, kDestinationEditId, destination);
    return TRUE;
}

int KesDirectoryPropertyPage::OnWizardNext() {
    char path[kPathSize] = {};
    GetDlgItemTextA(hPageWindow, kDestinationEditId, path, kPathSize);
    if (path[0] == '\0')
        return -1;
    Setup().info.strDestination = path;
    pSheet->SetCurrentPage(Setup().Install() ? KesPageFinished : KesPageFailed);
    return -1;
}
