// The failed page: the product was not installed; Finish closes the wizard.
// A run the user cancelled or declined says so, in place of a failure.
#pragma once

#include "KesPropertyPage.h"

class KesFinishedFailedPropertyPage : public KesPropertyPage {
public:
    KesFinishedFailedPropertyPage();

    void OnInitDialog() override;
    void OnSetActive() override;
};
