// A product key that an earlier run left without installing anything.
#pragma once

#include <string>

// Whether the product's uninstall key exists but records no installed file
// and no uninstaller: a run that failed or was cancelled made it, and "install
// again" can only finish what that run began. productName is Windows-1252.
bool KesIsLeftoverProductKey(const std::string& productName);
