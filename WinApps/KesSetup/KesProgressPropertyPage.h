// The progress page: shows the installation's status text and progress bar,
// and lets the wizard breathe (repaint, Cancel) on every report.
#pragma once

#include "KesProgress.h"
#include "KesPropertyPage.h"

class KesProgressPropertyPage : public KesPropertyPage, public KesProgress {
public:
    KesProgressPropertyPage();

    void OnSetActive() override;
    // Records the cancel request; the wizard stays open while the
    // installation winds down.
    int OnQueryCancel() override;
    void Update() override;

    // (position - minimum) x 100 / (maximum - minimum), before the bar clamps it.
    int GetPercentage() const;
};
