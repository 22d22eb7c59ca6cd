// The lock a running wineserver holds for its prefix: a POSIX write lock on
// the file "lock" of the server's folder (/tmp/<folder named in the prefix's
// "wineserver" file, or .wine-UID>/server-<device>-<inode>/). Holding it while
// the registry files are rewritten keeps any server from starting on them
// (Wine's programs wait for it); while a server runs, the writer waits.
#pragma once

#include <filesystem>

#include "KesWin32Types.h"

namespace kes::registry {

// The host path of the prefix's server lock; empty when the prefix cannot be
// looked at.
std::filesystem::path WineServerLockPath(const std::filesystem::path& prefix);

class WineServerLock {
public:
    // Waits for the lock as for a busy store: up to 30 s without a wait
    // procedure, else as long as the thread's procedure lets it.
    // ERROR_LOCK_VIOLATION when the wait gave up.
    LONG Take(const std::filesystem::path& prefix);
    void Release();
    ~WineServerLock() { Release(); }

private:
    int fd = -1;  // kept open for the process: closing any descriptor drops the lock
    bool held = false;
};

}  // namespace kes::registry
