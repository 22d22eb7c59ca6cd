/*
 * Progress page. Every report from the installation reaches Update, which sets the bar and the
 * status text and then empties the thread's message queue. A Cancel press during the run therefore
 * reaches OnQueryCancel, and the next report returns false.
 */
#include "KesProgressPropertyPage.h"

#include "KesPropertySheet.h"
#include "KesTrace.h"

namespace {

constexpr int kProgressBarId = 1017;
constexpr int kStatusTextId = 1015;

}  // namespace

KesProgressPropertyPage::KesProgressPropertyPage() : KesPropertyPage(108) {}

void KesProgressPropertyPage::OnSetActive() {
    pSheet->SetWizardButtons(0);
}

int KesProgressPropertyPage::OnQueryCancel() {
    Cancel();
    // The sheet reads a nonzero answer as a refusal to close, so the run keeps going until it sees
    // the flag.
    return 1;
}

int KesProgressPropertyPage::GetPercentage() const {
    // An empty range has no meaningful share; callers never give one, and it
    // must not divide by zero.
    const int64_t span = int64_t{iMaximum} - iMinimum;
    if (span == 0)
        return 0;
    // Computed in 64 bits so the multiplication cannot overflow: position 150 in 100..200 gives 50
    // * 100 / 100 = 50.
    const int64_t percent = (int64_t{iPosition} - iMinimum) * 100 / span;
    if (percent < INT32_MIN)
        return INT32_MIN;
    if (percent > INT32_MAX)
        return INT32_MAX;
    return static_cast<int>(percent);
}

void KesProgressPropertyPage::Update() {
    if (HWND bar = GetDlgItem(hPageWindow, kProgressBarId)) {
        const int percent = GetPercentage();
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
        KES_TRACE("iPercent=%d\n", percent);
    }
    SetDlgItemTextA(hPageWindow, kStatusTextId, strText);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
