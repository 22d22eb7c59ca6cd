// The user's actions that kesinstall gives the setup program: every question
// the program can ask answered as the options say.
//
//   question                                   answer
//   "NAME is already installed. ... re-install?" No; Yes with --reinstall, or
//                                              when the product's key records
//                                              nothing installed
//   "Could not create uninstall information ..." No
//   destination of an animation                 as proposed; --dir types another
//   "Please insert disk N"                     --disks: that folder, then OK;
//                                              otherwise Cancel
//   the finished page's box                    ticked; --no-finish unticks it
//   warnings                                   OK
#pragma once

#include <string>

#include "KesInstallOptions.h"
#include "KesInstallPackage.h"

// destination and disks: Windows paths (Windows-1252), empty when not given.
// The script is UTF-8.
std::string KesInstallScript(const KesInstallOptions& options, const KesInstallPackage& package,
                             const std::string& destination, const std::string& disks);
