// Dialog templates for the window tests, linked into the main module once.
#pragma once

#include "KesWindows.h"

constexpr WORD kTestDialogId = 9101;  // OK, Cancel, edit 1010, check box 1018, Browse 1011
constexpr WORD kTestMissingDialogId = 9199;

void KesRegisterTestDialogs();
