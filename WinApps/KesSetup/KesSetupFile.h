// One file record of the setup description: the file's entry name in the data
// archive, where it goes and what role it plays.
#pragma once

#include "KesString.h"

class KesFolderFile;

// Destination kinds.
enum : int {
    KesDestChosen = 0,   // the destination directory of the description
    KesDestWindows = 1,  // the Windows directory
    KesDestSystem = 2,   // the system directory
};

// Roles.
enum : int {
    KesRoleMainFile = 1,
    KesRoleMainFileAlt = 2,
    KesRoleUninstaller = 3,
};

class KesSetupFile {
public:
    // Reads the name, the destination kind byte and the role byte; the file
    // library's exceptions pass through.
    void Load(KesFolderFile& folder);

    KesString strName;
    int iDestination = 0;
    int iRole = 0;
};
