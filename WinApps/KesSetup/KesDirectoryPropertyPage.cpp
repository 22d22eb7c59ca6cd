#include "KesDirectoryPropertyPage.h"

#include "KesDestinationCheck.h"
#include "KesFolderBrowse.h"
#include "KesPropertySheet.h"
#include "KesSetup.h"
#include "KesWizardPages.h"

namespace {

constexpr int kDestinationEditId = 1013;
constexpr WPARAM kBrowseClicked = 1014;  // the Browse button with BN_CLICKED
constexpr int kPathSize = 1024;
constexpr UINT kCaptionText = 2;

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

size_t KesDirectoryPropertyPage::LongestChosenName() {
    size_t longest = 0;
    for (const KesSetupFile* file : Setup().files)
        if (file->iDestination == KesDestChosen && file->strName.GetLength() > longest)
            longest = file->strName.GetLength();
    return longest;
}

int KesDirectoryPropertyPage::OnWizardNext() {
    char path[kPathSize] = {};
    GetDlgItemTextA(hPageWindow, kDestinationEditId, path, kPathSize);
    if (path[0] == '\0')
        return -1;
    // A destination that cannot take the files is refused here, where the
    // user can mend it, and nothing is written; the text stays as typed.
    KesString example = Setup().GetDefaultDirectory();
    example.AppendPath(Setup().info.strProductName);
    const KesDestinationCheck check =
        KesCheckDestination(path, LongestChosenName(), static_cast<const char*>(example));
    if (check.problemText != 0) {
        MessageBoxA(pSheet->GetSheetWindow(),
                    KesDestinationProblemText(Setup().GetInstance(), check).c_str(),
                    KesString(kCaptionText), MB_ICONEXCLAMATION);
        return -1;
    }
    // Made full once: every file then goes to this one folder, whatever the
    // current folder is while the files are taken out.
    SetDlgItemTextA(hPageWindow, kDestinationEditId, check.fullPath.c_str());
    Setup().info.strDestination = check.fullPath.c_str();
    pSheet->SetCurrentPage(Setup().Install() ? KesPageFinished : KesPageFailed);
    return -1;
}
