// The whole setup description of a package (entry 1): the header and the file
// records in stored order, as kespack writes it and as the setup and every
// tool read it; the product's kind and its main file are decided here.
#pragma once

#include <string>
#include <vector>

#include "KesFolderImage.h"
#include "KesSetupFile.h"
#include "KesSetupInfo.h"

class KesFolderFile;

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

// How far reading entry 1 got.
enum class KesDescriptionRead { Whole, NoEntry, HeaderCut, RecordsCut };

// Reads entry 1 of the package: the header, then its records in stored order
// (taken as they come: a damaged count costs no memory). The file library's
// failures end the reading and are told by the result; what was read stays in
// description.
KesDescriptionRead KesReadSetupDescription(KesFolderFile& container,
                                           KesSetupDescription& description);
