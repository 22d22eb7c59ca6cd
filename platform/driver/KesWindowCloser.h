// Closing a modal window for a user who wants out (the close box, a signal).
#pragma once

#include <string>

#include "KesWindows.h"

class KesWindowCloser {
public:
    // Presses the window's Cancel, or sends WM_CLOSE when it has none. A
    // window that looks as it did at the last request is walked away from
    // (false): Cancel changed nothing there, asking again would loop.
    bool Close(HWND window);

private:
    std::string lastClosed;  // the window as it was when last closed
};
