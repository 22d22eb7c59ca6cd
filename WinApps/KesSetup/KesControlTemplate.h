// Fills in the template text of one of the program's own dialog controls,
// such as "%s screensaver has been installed successfully." Values from
// outside (the product name) only ever go in as arguments.
#pragma once

#include "KesWindows.h"

// Reads the control's text, formats it with value, and writes it back. The
// text stays as it was when the result would be 1000 characters or more.
void KesFillControlTemplate(HWND dialog, int controlId, const char* value);
void KesFillControlTemplate(HWND dialog, int controlId, int value);
