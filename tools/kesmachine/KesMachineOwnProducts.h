// Which uninstall keys the setup wrote: on a Wine prefix other programs'
// keys stand beside ours, and only ours are removed.
#pragma once

#include <string>

#include "KesWindows.h"

// A key as the setup writes it (KesUninstallRecord.h): its "UninstallString",
// when it has one (an interrupted install has none), names an uninstaller in
// the Windows folder and the key's own name, and its other values are the
// setup's only. name is the key's name (Windows-1252).
bool KesIsSetupProduct(HKEY product, const std::string& name);
