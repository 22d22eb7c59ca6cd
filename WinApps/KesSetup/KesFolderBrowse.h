// The shell's folder browser as the wizard and the insert-disk dialog use it:
// starting at the desktop, file-system folders only.
#pragma once

#include "KesString.h"
#include "KesWindows.h"

// True with the chosen folder's path in folder; false (folder unchanged) when
// the user cancels or the folder has no file-system path.
bool KesBrowseForFolder(HWND owner, KesString& folder);
