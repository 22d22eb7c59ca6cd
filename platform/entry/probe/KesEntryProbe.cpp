// A program made of the process entry and a WinMain that reports what it was
// given, so that tests can run the entry as a real process.
#include <cstdio>

#include "KesKernel32.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    std::printf("[%s] show=%d main=%d previous=%d\n", commandLine, showCommand,
                instance == GetModuleHandleA(nullptr) && instance != nullptr, previous != nullptr);
    return 7;
}
