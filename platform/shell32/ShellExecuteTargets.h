// The two things ShellExecuteA can do on the modelled machine: install a
// screensaver through the Display control panel's entry, or hand a file to
// the host's launcher.
#pragma once

#include "KesWin32Types.h"

// Finds name (current directory, then the Windows and System directories) and
// records it as the current screensaver. A ShellExecuteA result.
INT_PTR KesInstallScreenSaver(const char* name);

// Starts the program named by KES_OPEN_WITH with the host path of file. A
// ShellExecuteA result.
INT_PTR KesOpenWithHostLauncher(const char* file);
