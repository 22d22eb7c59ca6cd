/*
 * Keeps the wizard responsive during waits: the constructor makes Proc the thread's wait procedure
 * and saves the previous one with its context, which the destructor restores after ending any wait
 * still open. Each Proc call with a reason pumps every pending message; the first call of a wait
 * also disables the sheet's Back, Next and Finish buttons and the current page. A null reason ends
 * the wait and enables them again.
 */
#include "KesSetupWait.h"

#include "KesProgress.h"
#include "KesSetup.h"

KesSetupWait::KesSetupWait(KesSetup& setup) : rSetup(setup) {
    pPrevious = KesSetWaitProc(Proc, this, &pPreviousContext);
}

KesSetupWait::~KesSetupWait() {
    End();
    KesSetWaitProc(pPrevious, pPreviousContext, nullptr);
}

BOOL KesSetupWait::Proc(LPCSTR reason, DWORD /*waitedMs*/, LPVOID context) {
    auto& self = *static_cast<KesSetupWait*>(context);
    if (!reason) {
        self.End();
        return TRUE;
    }
    if (!self.bWaiting)
        self.Begin(reason);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    const KesProgress* progress = self.rSetup.pProgress;
    // FALSE gives the wait up once the progress page or the wizard itself is cancelled.
    return !(progress && progress->IsCancelled()) && !self.rSetup.bWizardCancelled;
}

void KesSetupWait::Begin(LPCSTR reason) {
    bWaiting = true;
    KesShowWaiting(reason);
    // Work runs inside a page's handler: another Next or Back now would start
    // it again. The page's own controls wait too.
    const HWND sheet = rSetup.sheet.GetSheetWindow();
    if (!sheet)
        return;
    const HWND page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    const HWND candidates[4] = {GetDlgItem(sheet, KES_IDC_WIZARD_BACK),
                                GetDlgItem(sheet, KES_IDC_WIZARD_NEXT),
                                GetDlgItem(sheet, KES_IDC_WIZARD_FINISH), page};
    // Only windows enabled now are recorded, so End re-enables just what the wait turned off and
    // leaves controls the page had disabled as they were.
    for (int i = 0; i < 4; ++i) {
        if (candidates[i] && IsWindowEnabled(candidates[i])) {
            EnableWindow(candidates[i], FALSE);
            hDisabled[i] = candidates[i];
        }
    }
}

void KesSetupWait::End() {
    if (!bWaiting)
        return;
    bWaiting = false;
    for (HWND& window : hDisabled) {
        // IsWindow skips a window destroyed while messages were pumped.
        if (window && IsWindow(window))
            EnableWindow(window, TRUE);
        window = nullptr;
    }
    KesShowWaiting(nullptr);
}
