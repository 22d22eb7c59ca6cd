// The buttons of a message box style, for user32 and the drivers alike.
#pragma once

#include <vector>

#include "KesUser32.h"

// The answers a box offers, in the order shown (IDOK, IDYES, ...); empty for
// an unknown button set.
std::vector<int> KesMessageBoxButtons(UINT type);
// The answer of the default button (MB_DEFBUTTON1 to 3), the first one when
// the box has fewer buttons.
int KesMessageBoxDefault(UINT type);
// The answer of a user who wants out: Cancel, else No, else the default.
int KesMessageBoxWithdrawal(UINT type);
// "OK", "Cancel", "Yes", ...
const char* KesMessageBoxButtonName(int answer);
// The button's text with the letter the platform underlines: "&Yes", "&No",
// ...; OK and Cancel carry none (Return and Escape answer them).
const char* KesMessageBoxButtonLabel(int answer);
