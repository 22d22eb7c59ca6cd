// The one process-wide lock that serialises writes to the debug log. It lives
// from static initialisation to exit-time clean-up; outside that span the lock
// pointer is null and logged texts are dropped.
#pragma once

#include "KesKernel32.h"

class KesDebugLock {
public:
    KesDebugLock();
    ~KesDebugLock();
    KesDebugLock(const KesDebugLock&) = delete;
    KesDebugLock& operator=(const KesDebugLock&) = delete;

    // Debugger output first, then the log file, all under the lock.
    void WriteText(const char* text);
    void RestartLogFile();

private:
    void WriteToLogFile(const char* text);

    CRITICAL_SECTION section;
    bool firstWrite = true;  // no write to the log file has succeeded yet
};

// The live lock, or null before static initialisation and after clean-up.
extern KesDebugLock* kesDebugLock;
