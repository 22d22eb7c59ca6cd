// The message box and the folder browser of the fltk driver: our own windows,
// laid out and behaving as the classic ones do.
#pragma once

#include <string>

#include "KesDisplayDriver.h"

// Runs a modal message box centred on the screen; returns the answer.
int KesFltkRunMessageBox(const std::string& text, const std::string& caption, UINT type);

// Runs the folder browser over the machine's drives; false when cancelled.
bool KesFltkRunFolderBrowser(const std::string& title, KesFolderChoice& choice);
