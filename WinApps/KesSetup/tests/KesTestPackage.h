// Builds install packages for the tests: a setup description, a ZIP archive of
// stored entries, and the container with its trailer around them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KesFolderImage.h"

struct KesTestFileRecord {
    std::string name;
    int destination;
    int role;
};

struct KesTestDescription {
    int diskCount = 1;
    std::string productName = "Sample Saver";
    std::string destination;
    std::vector<KesTestFileRecord> files;
};

// The description as entry 1 stores it, written by the product's own writer.
KesBytes KesDescriptionBytes(const KesTestDescription& description);
// A ZIP archive whose entries are stored (not compressed), by the tests' one
// ZIP writer (KesZipTestArchive.h).
KesBytes KesStoredZip(const std::vector<std::pair<std::string, std::string>>& entries);
// An appended package holding description bytes in entry 1 and data in entry 2.
std::string KesPackageBytes(const KesBytes& description, const KesBytes& data);
