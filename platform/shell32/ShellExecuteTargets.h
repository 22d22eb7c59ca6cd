// The two things ShellExecuteA can do on the machine: install a screensaver
// through the Display control panel's entry, or hand a file to the host's
// launcher (Wine on a prefix).
#pragma once

#include "KesWin32Types.h"

// Finds name (current directory, then the Windows and System directories) and
// records it as the current screensaver. A ShellExecuteA result.
INT_PTR KesInstallScreenSaver(const char* name);

// Starts the program named by KES_OPEN_WITH with the host path of file; on a
// Wine prefix without it, Wine's "start" in that prefix. A ShellExecuteA
// result.
INT_PTR KesOpenWithHostLauncher(const char* file);
