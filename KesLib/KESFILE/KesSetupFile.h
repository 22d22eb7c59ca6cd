// One file record of the setup description: the file's entry name in the data
// archive, where it goes and what role it plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KesFolderImage.h"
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
    KesRolePlain = 0,  // any value without a role of its own is a plain file
    KesRoleMainFile = 1,
    KesRoleMainFileAlt = 2,
    KesRoleUninstaller = 3,
};

// The names that manifests and reports give the codes: "chosen", "windows",
// "system"; "plain", "main", "main-alt", "uninstaller". Other values read as
// their number.
std::string KesDestinationName(uint32_t destination);
std::string KesRoleName(uint32_t role);
// The code a name stands for (letter case as given); nothing for other words.
std::optional<uint32_t> KesDestinationByName(std::string_view name);
std::optional<uint32_t> KesRoleByName(std::string_view name);

class KesSetupFile {
public:
    // Reads the name, the destination kind byte and the role byte; the file
    // library's exceptions pass through.
    void Load(KesFolderFile& folder);
    // Appends the record as Load reads it; each code is stored as one byte.
    void Store(KesBytes& out) const;

    KesString strName;
    int iDestination = 0;
    int iRole = 0;
};
