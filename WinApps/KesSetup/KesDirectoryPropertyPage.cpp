#include "KesDirectoryPropertyPage.h"

#include "KesFolderBrowse.h"
#include "KesPropertySheet.h"
#include "KesSetup.h"
#include "KesWizardPages.h"

namespace {

constexpr int kDestinationEditId = 1013;
constexpr WPARAM kBrowseClicked = 1014;  // the Browse button with BN_CLICKED
constexpr int kPathSize = 1024;
constexpr UINT kCaptionText = 2;
constexpr UINT kFullPathText = 16;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsBlanks(const char* text) {
    for (; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

// A folder named from the current one ("Shows\Sunset", "D:Shows") would
// land wherever the current folder happens to be; blanks stay accepted.
bool NamesItsRoot(const char* text) {
    const bool drive = text[0] != '\0' && text[1] == ':';
    return IsSeparator(drive ? text[2] : text[0]) || IsBlanks(text);
}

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

void KesDirectoryPropertyPage::AskForFullPath() {
    KesString example = Setup().GetDefaultDirectory();
    example.AppendPath(Setup().info.strProductName);
    KesString message;
    message.FormatText(kFullPathText, static_cast<const char*>(example));
    MessageBoxA(pSheet->GetSheetWindow(), message, KesString(kCaptionText), MB_ICONEXCLAMATION);
}

int KesDirectoryPropertyPage::OnWizardNext() {
    char path[kPathSize] = {};
    GetDlgItemTextA(hPageWindow, kDestinationEditId, path, kPathSize);
    if (path[0] == '\0')
        return -1;
    if (!NamesItsRoot(path)) {
        AskForFullPath();
        return -1;
    }
    // Made full once: every file then goes to this one folder, whatever the
    // current folder is while the files are taken out.
    char full[kPathSize] = {};
    const DWORD length = GetFullPathNameA(path, kPathSize, full, nullptr);
    if (length > 0 && length < kPathSize) {
        SetDlgItemTextA(hPageWindow, kDestinationEditId, full);
        Setup().info.strDestination = full;
    } else {
        Setup().info.strDestination = path;
    }
    pSheet->SetCurrentPage(Setup().Install() ? KesPageFinished : KesPageFailed);
    return -1;
}
