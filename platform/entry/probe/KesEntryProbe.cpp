// A program made of the process entry and a WinMain that reports what it was
// given, so that tests can run the entry as a real process. Given "/ask TEXT"
// it puts TEXT to the user as a yes/no question through the display driver
// the entry installed, and prints the answer.
#include <cstdio>
#include <string_view>

#include "KesWindows.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    constexpr std::string_view ask = "/ask ";
    if (std::string_view(commandLine).starts_with(ask)) {
        const int answer =
            MessageBoxA(nullptr, commandLine + ask.size(), "Setup", MB_YESNO | MB_ICONQUESTION);
        std::printf("answer=%d\n", answer);
        return 0;
    }
    std::printf("[%s] show=%d main=%d previous=%d\n", commandLine, showCommand,
                instance == GetModuleHandleA(nullptr) && instance != nullptr, previous != nullptr);
    return 7;
}
