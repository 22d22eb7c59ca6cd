// A program made of the process entry and a WinMain that reports what it was
// given, so that tests can run the entry as a real process.
#include <cstdio>

#include "KesKernel32.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    std::printf("[%s] show=%d main=%d previous=%d in %s\n", commandLine, showCommand,
                instance == GetModuleHandleA(nullptr) && instance != nullptr, previous != nullptr,
                current);
    return 7;
}
