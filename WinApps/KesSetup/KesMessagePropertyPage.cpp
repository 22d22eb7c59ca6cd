/*
 * Welcome page. When the setup is not for an animation, Next runs the whole installation at once
 * and then jumps to the finished or failed page; for an animation, Next takes the sheet's normal
 * step.
 */
#include "KesMessagePropertyPage.h"

#include "KesPropertySheet.h"
#include "KesSetup.h"
#include "KesWizardPages.h"

KesMessagePropertyPage::KesMessagePropertyPage(bool screensaver)
    : KesPropertyPage(screensaver ? 107 : 112) {}

void KesMessagePropertyPage::OnInitDialog() {
    KesPropertyPage::OnInitDialog();
    pSheet->Centre();
    SetWindowTextA(GetParent(hPageWindow), Setup().info.strProductName);
}

void KesMessagePropertyPage::OnSetActive() {
    pSheet->SetWizardButtons(PSWIZB_NEXT);
}

int KesMessagePropertyPage::OnWizardNext() {
    if (Setup().bAnimation)
        return 0;
    // Returning -1 stops the sheet's own move, because the page has already been chosen here.
    pSheet->SetCurrentPage(Setup().Install() ? KesPageFinished : KesPageFailed);
    return -1;
}
