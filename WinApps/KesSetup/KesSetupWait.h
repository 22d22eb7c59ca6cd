// While the setup waits for something another program holds (the registry
// store, the lock of the shared uninstaller), the wizard stays alive: its
// messages go through, so that it repaints, only Cancel is usable, and Cancel
// gives the wait up. The display driver tells the user what the setup waits for.
#pragma once

#include "KesWindows.h"

class KesSetup;

class KesSetupWait {
public:
    // Becomes the thread's wait procedure for the object's lifetime.
    explicit KesSetupWait(KesSetup& setup);
    ~KesSetupWait();
    KesSetupWait(const KesSetupWait&) = delete;
    KesSetupWait& operator=(const KesSetupWait&) = delete;

private:
    static BOOL Proc(LPCSTR reason, DWORD waitedMs, LPVOID context);
    void Begin(LPCSTR reason);
    void End();

    KesSetup& rSetup;
    KESWAITPROC pPrevious;
    LPVOID pPreviousContext = nullptr;
    bool bWaiting = false;
    // What the wait disabled, to be enabled again after it.
    HWND hDisabled[4] = {};
};
