// The whole setup description of a package (entry 1): the header and the file
// records in stored order, as tools write and inspect it. The setup program
// reads the same records into its own lists (KesSetupInfo, KesSetupFile).
#pragma once

#include <string>
#include <vector>

#include "KesFolderImage.h"
#include "KesSetupFile.h"
#include "KesSetupInfo.h"

struct KesSetupDescription {
    KesSetupInfo info;
    std::vector<KesSetupFile> files;

    // The bytes of entry 1: the header, its file count that of files, then
    // the records.
    KesBytes Store() const;
    // The last file whose role is a main file's, as the setup picks it; empty
    // when there is none.
    std::string MainFile() const;
    // A file that goes to the chosen destination makes the product an animation.
    bool IsAnimation() const;
};
