// One product's runs follow one another on a machine: a setup holds its
// product's machine-wide mutex from its first look at the product's uninstall
// key to the end of its installation, an uninstall for its whole run. So the
// question whether the product is installed, and whether it was counted, is
// answered by what the run before left complete, the shared uninstaller is
// counted once per product however many setups start together, and an
// uninstall never takes a key away from files a setup is installing.
#pragma once

#include "KesKernel32.h"

class KesProductLock {
public:
    // Waits for the mutex of productName (compared as the registry compares
    // key names) up to milliseconds; an INFINITE wait goes on as long as the
    // thread's wait procedure lets it (the wizard's Cancel ends it).
    explicit KesProductLock(const char* productName, DWORD milliseconds = INFINITE);
    ~KesProductLock();
    KesProductLock(const KesProductLock&) = delete;
    KesProductLock& operator=(const KesProductLock&) = delete;

    // False when the mutex could not be had: the wait was given up or timed
    // out, or the machine could make no mutex.
    bool IsHeld() const { return bHeld; }

    // Waits on for a lock that was not had within its first wait.
    bool Wait(DWORD milliseconds = INFINITE);

private:
    HANDLE hMutex;
    bool bHeld = false;
};
