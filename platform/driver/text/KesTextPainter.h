// Draws the program's windows on the terminal: each visible top-level window
// framed in the middle of the screen, its caption in the frame, its controls
// where the window has them (4 pixels a column, 8 a line: the dialog units
// the driver gives are pixels, and a character cell is a dialog font's
// average character), and the cursor on the focused control, where a screen
// reader reads. Pictures are left out. A window taller than the screen loses
// its bottom margin first. Texts set for a proportional face need more room
// in a terminal's cells: a static text whose words do not fit its box goes
// on in the columns to its right and the rows below (or above) that no other
// control uses.
#pragma once

#include <vector>

#include "KesWindows.h"

class KesTextTerminal;

constexpr int kKesTextPixelsPerColumn = 4;
constexpr int kKesTextPixelsPerLine = 8;

// Draws the screen: top levels in order, the later above; a terminal
// smaller than 80x24 shows only what it needs to go on.
void KesPaintScreen(KesTextTerminal& terminal, const std::vector<HWND>& topLevels);
