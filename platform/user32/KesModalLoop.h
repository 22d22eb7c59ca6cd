// The modal loop that dialogs, and the property sheet in comctl32, run.
#pragma once

#include "KesWindows.h"

namespace kes::user32 {

// Dispatches messages, the window's dialog keys through IsDialogMessageA,
// until EndDialog is called for the window, and returns
// the value given to it. When the window is destroyed without EndDialog, or
// the display driver reports that no user will act any more, returns
// abandonedResult.
INT_PTR RunModalLoop(HWND window, INT_PTR abandonedResult);

// Whether EndDialog has been called for the window (or it is gone).
bool ModalEnded(HWND window);

}  // namespace kes::user32
