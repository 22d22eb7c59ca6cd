// A record of what the user faces, for the GUI test: with KES_FLTK_SHOWN_LOG
// naming a file, each time the user is left to act on a screen that reads
// differently from the one last written, the screen is drawn out to the X
// server and one line telling what it shows is appended there. The test
// waits on those lines instead of guessing how long the program takes.
#pragma once

#include <string>

#include "KesWindows.h"

// A window of the model: its snapshot's lines joined with " | ".
void KesFltkNoteShownWindow(HWND window);
// A window of the driver's own: message box "CAPTION": "TEXT", folder browser "TITLE".
void KesFltkNoteShown(const std::string& utf8Line);
