// The destination page: the user chooses where an animation goes, by typing
// or with the folder browser, and Next installs there.
#pragma once

#include <cstddef>

#include "KesPropertyPage.h"

class KesDirectoryPropertyPage : public KesPropertyPage {
public:
    KesDirectoryPropertyPage();

    void OnInitDialog() override;
    void OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnWizardNext() override;

private:
    // The longest name of the files that go to the chosen folder.
    size_t LongestChosenName();
};
