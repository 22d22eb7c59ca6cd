// The finished page: the product is installed; its ticked box makes the
// screensaver current or starts the animation when the user presses Finish.
#pragma once

#include "KesPropertyPage.h"

class KesFinishedPropertyPage : public KesPropertyPage {
public:
    explicit KesFinishedPropertyPage(bool screensaver);
    ~KesFinishedPropertyPage() override;

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardFinish() override;

private:
    HFONT hSubHeadingFont = nullptr;
};
