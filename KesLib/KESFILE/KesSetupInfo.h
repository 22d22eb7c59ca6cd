// The header of the setup description (entry 1 of the package).
#pragma once

#include <cstdint>

#include "KesFolderImage.h"
#include "KesString.h"

class KesFolderFile;

class KesSetupInfo {
public:
    // Reads the seven fields in stored order; the file library's exceptions
    // pass through.
    void Load(KesFolderFile& folder);
    // Appends the seven fields as Load reads them.
    void Store(KesBytes& out) const;

    int32_t iDiskCount = 0;
    KesString strProductName;
    int32_t iReserved1 = 0;
    int32_t iReserved2 = 0;
    KesString strDestination;
    KesString strReserved;
    uint32_t iFileCount = 0;
};
