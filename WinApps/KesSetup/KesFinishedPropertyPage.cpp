/*
 * Finished page. The template depends on the screensaver flag; for an animation the action box
 * gets the launch text. The box starts ticked, and Finish runs the ticked action before the base
 * ends the wizard. The page owns its bold sub-heading font and deletes it with the page.
 */
#include "KesFinishedPropertyPage.h"

#include "KesPropertySheet.h"
#include "KesSetup.h"

namespace {

constexpr int kFinishActionBoxId = 1018;
constexpr int kSubHeadingId = 1021;
constexpr UINT kLaunchText = 15;

}  // namespace

KesFinishedPropertyPage::KesFinishedPropertyPage(bool screensaver)
    : KesPropertyPage(screensaver ? 109 : 113) {}

KesFinishedPropertyPage::~KesFinishedPropertyPage() {
    if (hSubHeadingFont)
        DeleteObject(hSubHeadingFont);
}

void KesFinishedPropertyPage::OnInitDialog() {
    if (Setup().bAnimation)
        SetDlgItemTextA(hPageWindow, kFinishActionBoxId, KesString(kLaunchText));
    // WM_SETFONT does not pass ownership, so the font is kept in a member for as long as the
    // control shows it.
    hSubHeadingFont =
        CreateFontA(24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, "Ariel");
    if (hSubHeadingFont)
        SendMessageA(GetDlgItem(hPageWindow, kSubHeadingId), WM_SETFONT,
                     reinterpret_cast<WPARAM>(hSubHeadingFont), 0);
    KesPropertyPage::OnInitDialog();
    CheckDlgButton(hPageWindow, kFinishActionBoxId, BST_CHECKED);
}

void KesFinishedPropertyPage::OnSetActive() {
    pSheet->SetWizardButtons(PSWIZB_FINISH);
}

int KesFinishedPropertyPage::OnWizardFinish() {
    // With the box unticked, Finish only closes the wizard.
    if (IsDlgButtonChecked(hPageWindow, kFinishActionBoxId)) {
        if (Setup().bAnimation)
            Setup().RunAnimation();
        else
            Setup().SetAsScreenSaver();
    }
    return KesPropertyPage::OnWizardFinish();
}
