// The message box and the folder browser of the text driver: dialogs of the
// window model, laid out for the terminal, so that the dialog manager's keys
// (Tab, Return, Escape, the mnemonics, Y and N on Yes and No) work in them as
// in any other dialog.
#pragma once

#include <string>

#include "KesDisplayDriver.h"

// Runs the box over the owner; returns the answer. textWidth: the most
// columns the text may take before it wraps.
int KesTextRunMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type,
                         int textWidth);

// A folder typed by its path, starting from the current folder; one that
// does not exist is refused with a message. False when cancelled.
bool KesTextRunFolderBrowser(HWND owner, const std::string& title, KesFolderChoice& choice);
