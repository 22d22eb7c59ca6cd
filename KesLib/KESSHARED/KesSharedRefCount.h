// The count of installed products that rely on the uninstaller all products
// share: "UninstRefCount" under HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor. Setups
// raise it and uninstalls lower it, several at once on one machine; each
// change is read and written back while the machine-wide mutex of the shared
// uninstaller is held, so that no change is lost.
#pragma once

#include "KesWin32Types.h"

// Holds the machine-wide mutex of the shared uninstaller for its lifetime.
// What goes with a change of the count (copying a newer uninstaller in,
// removing it when the count reaches 0) belongs inside the same hold, so that
// nobody removes the file between the copy and the raise. Holds nest within
// one thread.
class KesSharedUninstallerLock {
public:
    KesSharedUninstallerLock();
    ~KesSharedUninstallerLock();
    KesSharedUninstallerLock(const KesSharedUninstallerLock&) = delete;
    KesSharedUninstallerLock& operator=(const KesSharedUninstallerLock&) = delete;

    // False when the mutex could not be had (its wait was given up); the
    // count must not be changed then.
    bool IsHeld() const { return bHeld; }

private:
    HANDLE hMutex;
    bool bHeld = false;
};

// Raises the count by one under the lock, creating the key first: a count
// that is missing or cannot be read becomes 1. Returns the new count, or 0
// when it was not written.
DWORD KesRaiseSharedRefCount();

// Lowers the count by one under the lock, never below 0, and gives the new
// count in remaining. False, and nothing written, when there is no count to
// lower (missing, unreadable) or it could not be written.
bool KesLowerSharedRefCount(DWORD& remaining);

// Deletes the count, and the maker's key when nothing else is left in it,
// under the lock: the uninstall of the last product that relied on the
// uninstaller calls it (with the uninstaller's removal in the same hold).
void KesDeleteSharedRefCount();
