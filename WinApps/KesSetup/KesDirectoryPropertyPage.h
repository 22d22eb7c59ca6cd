// The destination page: the user chooses where an animation goes, by typing
// or with the folder browser, and Next installs there.
#pragma once

#include "KesPropertyPage.h"

class KesDirectoryPropertyPage : public KesPropertyPage {
public:
    KesDirectoryPropertyPage();

    void OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnWizardNext() override;

private:
    // Keeps the user on the page: a destination needs its drive or root.
    void AskForFullPath();
};
