// Shell: starting programs and opening documents, and the folder browser.
#pragma once

#include "KesWin32Types.h"

#define SW_SHOWNORMAL 1

// Returns a value above 32 on success (an instance handle as Windows gives it).
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                        LPCSTR directory, INT showCommand);
