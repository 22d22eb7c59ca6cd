/*
 * Fills the failed page once its dialog exists. For a cancelled or declined run it sets the title
 * and puts a reason before the page's own exit text; for any other result the template's text
 * stands unchanged. Finish is the only button, and the base page's OnWizardFinish ends the wizard.
 */
#include "KesFinishedFailedPropertyPage.h"

#include "KesPropertySheet.h"
#include "KesSetup.h"

namespace {

constexpr int kTitleId = 1020;
constexpr int kExitTextId = 1019;
constexpr UINT kCancelledTitle = 18;
constexpr UINT kCancelledBeforeFiles = 19;
constexpr UINT kCancelledAmongFiles = 20;
constexpr UINT kDeclinedTitle = 21;
constexpr UINT kDeclined = 22;

}  // namespace

KesFinishedFailedPropertyPage::KesFinishedFailedPropertyPage() : KesPropertyPage(110) {}

void KesFinishedFailedPropertyPage::OnInitDialog() {
    KesPropertyPage::OnInitDialog();
    const KesSetup& setup = Setup();
    KesString title;
    KesString reason;
    switch (setup.eResult) {
    case KesRunResult::Cancelled:
        title.LoadText(kCancelledTitle);
        // A cancel after some files were installed gives the number in place against the number in
        // the package's file list; a cancel before the first file gets a text with no counts.
        if (setup.iInstalledFiles > 0)
            reason.FormatText(kCancelledAmongFiles, setup.iInstalledFiles,
                              setup.files.GetCount());
        else
            reason.LoadText(kCancelledBeforeFiles);
        break;
    case KesRunResult::Declined:
        title.LoadText(kDeclinedTitle);
        reason.LoadText(kDeclined);
        break;
    default:
        return;  // a failure was reported as it happened
    }
    SetDlgItemTextA(hPageWindow, kTitleId, title);
    // The template's exit text is read back and kept after a blank line, so the reason is added
    // above it rather than replacing it.
    char exitText[256] = {};
    GetDlgItemTextA(hPageWindow, kExitTextId, exitText, sizeof exitText);
    reason += "\n\n";
    reason += exitText;
    SetDlgItemTextA(hPageWindow, kExitTextId, reason);
}

void KesFinishedFailedPropertyPage::OnSetActive() {
    pSheet->SetWizardButtons(PSWIZB_FINISH);
}
