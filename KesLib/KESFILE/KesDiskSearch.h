// Where the file of a further disk, "disk<n>.dat", lies without asking: the
// setup looks there before it shows the insert-disk dialog, and kesinfo looks
// there as the setup would.
#pragma once

#include "KesString.h"

// The drive and directory of the package path, with its final backslash.
KesString KesDiskBase(const char* packagePath);

// "disk<n>.dat" beside the package, else in the sibling folder of that disk
// (E:\Disk1\setup.exe looks for E:\disk2\disk2.dat); names are found in any
// letter case, as Windows finds them. False, with path the last tried, when
// neither exists.
bool KesFindDiskNearby(const char* packagePath, int disk, KesString& path);

// "disk<n>.dat".
KesString KesDiskFileName(int disk);
