// A program made of the process entry and a WinMain that reports what it was
// given and the folder it started in, so that tests can run the entry as a
// real process. Given "--ask TEXT" it puts TEXT to the user as a yes/no
// question through the display driver the entry installed, and prints the
// answer.
#include <cstdio>
#include <string_view>

#include "KesWindows.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    constexpr std::string_view ask = "--ask ";
    if (std::string_view(commandLine).starts_with(ask)) {
        const int answer =
            MessageBoxA(nullptr, commandLine + ask.size(), "Setup", MB_YESNO | MB_ICONQUESTION);
        std::printf("answer=%d\n", answer);
        return 0;
    }
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    std::printf("[%s] show=%d main=%d previous=%d in %s\n", commandLine, showCommand,
                instance == GetModuleHandleA(nullptr) && instance != nullptr, previous != nullptr,
                current);
    return 7;
}
