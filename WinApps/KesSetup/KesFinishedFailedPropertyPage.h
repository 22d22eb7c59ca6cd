// The failed page: the product was not installed; Finish closes the wizard.
#pragma once

#include "KesPropertyPage.h"

class KesFinishedFailedPropertyPage : public KesPropertyPage {
public:
    KesFinishedFailedPropertyPage();

    void OnSetActive() override;
};
