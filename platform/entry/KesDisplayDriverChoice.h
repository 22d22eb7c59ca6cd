// The display driver the environment asks for (platform/driver/README.md):
// KES_UI names it, "fltk" (a real window), "text" (the terminal) or
// "headless"; without it a window when a display can be opened, else the
// terminal when standard input and output are one. KES_UI_SCRIPT and
// KES_UI_TRANSCRIPT set up the headless one. Only an explicit headless run
// goes on without a person at a screen: when neither a window nor a terminal
// of 80x24 can be had, or the headless settings cannot be used, there is no
// driver and the program must not start.
#pragma once

#include <memory>
#include <string>

#include "KesDisplayDriver.h"

struct KesDriverChoice {
    std::unique_ptr<KesDisplayDriver> driver;
    // Without a driver: what to tell on standard error, and the exit status,
    // 1 when no window or terminal can be used, 2 when the settings cannot be used.
    std::string problem;
    int exitCode = 0;
};

KesDriverChoice KesChooseDisplayDriver();
