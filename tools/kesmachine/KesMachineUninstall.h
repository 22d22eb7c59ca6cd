// kesmachine uninstall: removes an installed product as the uninstaller that
// all products share does, from what its uninstall key records.
#pragma once

#include <string>

// name: the product's key under UnInstall, in UTF-8. On a terminal the user
// confirms first unless assumeYes. Returns the exit status
// (KesMachineCommands.h): 1 also when something had to be left.
int UninstallProduct(const std::string& name, bool assumeYes);
