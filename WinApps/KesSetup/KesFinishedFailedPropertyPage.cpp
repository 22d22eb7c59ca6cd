#include "KesFinishedFailedPropertyPage.h"

#include "KesPropertySheet.h"

KesFinishedFailedPropertyPage::KesFinishedFailedPropertyPage() : KesPropertyPage(110) {}

void KesFinishedFailedPropertyPage::OnSetActive() {
    pSheet->SetWizardButtons(PSWIZB_FINISH);
}
