// One key as a user types it, and the messages it makes: the key going down
// and up, with its character between (WM_CHAR, or WM_SYSCHAR with Alt), and
// the modifiers held around it. Shared by the drivers.
#pragma once

#include <string>
#include <string_view>

#include "KesUser32.h"

struct KesKeyStroke {
    int virtualKey = 0;
    char character = 0;  // Windows-1252; 0 for keys without one (Tab, Return, Escape)
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// Reads the names xdotool uses: "Tab", "shift+Tab", "Return", "Escape",
// "space", "BackSpace", "alt+n", "n", "N"; modifiers "shift+", "ctrl+" and
// "alt+" in any order. False for a name it does not know.
bool KesParseKeyStroke(std::string_view name, KesKeyStroke& stroke);
// The stroke as KesParseKeyStroke reads it.
std::string KesDescribeKeyStroke(const KesKeyStroke& stroke);

// Posts the stroke's messages to the window of topLevel that has the focus,
// or to topLevel itself when the focus is elsewhere.
void KesPostKeyStroke(HWND topLevel, const KesKeyStroke& stroke);
