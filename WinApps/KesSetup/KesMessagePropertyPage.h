// The welcome page: greets the user with the product name, titles and centres
// the wizard, and either installs at once (screensaver) or leads on to the
// destination page (animation).
#pragma once

#include "KesPropertyPage.h"

class KesMessagePropertyPage : public KesPropertyPage {
public:
    explicit KesMessagePropertyPage(bool screensaver);

    void OnInitDialog() override;
    void OnSetActive() override;
    int OnWizardNext() override;
};
