/*
 * Implements the process-wide debug lock. A static instance publishes itself through kesDebugLock
 * when constructed, and its destructor clears that pointer before deleting the critical section.
 * Each text goes to the debugger output and then, under the same lock, to the log file. The file
 * is opened and closed again for every write.
 */
#include "KesDebugLock.h"

#include <cstdio>
#include <ctime>

#include "KesCrt.h"

namespace {

constexpr int kLineBufferSize = 1024;
const char* const debugLogFileName = "c:\\debug.txt";

}  // namespace

KesDebugLock* kesDebugLock = nullptr;

// Made during static initialisation, before the entry function runs.
static KesDebugLock debugLock;

KesDebugLock::KesDebugLock() {
    InitializeCriticalSection(&section);
    kesDebugLock = this;
}

KesDebugLock::~KesDebugLock() {
    kesDebugLock = nullptr;
    DeleteCriticalSection(&section);
}

void KesDebugLock::WriteText(const char* text) {
    EnterCriticalSection(&section);
    OutputDebugStringA(text);
    if (debugLogFileName[0] != '\0') {
        WriteToLogFile(text);
    }
    LeaveCriticalSection(&section);
}

void KesDebugLock::RestartLogFile() {
    EnterCriticalSection(&section);
    firstWrite = true;
    LeaveCriticalSection(&section);
}

void KesDebugLock::WriteToLogFile(const char* text) {
    FILE* file = crt::OpenFile(debugLogFileName, firstWrite ? "wt" : "at");
    if (file == nullptr) {
        return;  // the next write tries to start the file afresh
    }
    if (firstWrite) {
        char startLine[kLineBufferSize];
        wsprintfA(startLine, "Kes Debug Output : Started:- %s\n\n",
                  crt::LocalTimeText(std::time(nullptr)));
        std::fputs(startLine, file);
    }
    // Reached only after a successful open, so a failed open leaves the next write to truncate the
    // file and write the start line.
    firstWrite = false;
    std::fputs(text, file);
    std::fclose(file);
}
