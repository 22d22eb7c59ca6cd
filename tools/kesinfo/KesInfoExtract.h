// Writes the product's files out of the archive into one folder, without
// installing anything: no registry, no Windows or system folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class KesToolProgress;
struct KesSetupDescription;
struct KesZipListing;

// The name of the entry at index as a path below the target, by the rules
// the setup extracts by; empty when they refuse it.
std::filesystem::path KesInfoSafeName(const KesZipListing* listing, int32_t index);

struct KesInfoExtraction {
    std::vector<std::string> faults;  // one per file not written
    bool writeFailed = false;         // a file, not the package, was at fault
};

// Each file is read by the setup's archive reader and written whole or not
// at all, and one that exists already only with force.
KesInfoExtraction KesInfoExtract(KesZipListing* listing, const KesSetupDescription& description,
                                 const std::filesystem::path& folder, bool force,
                                 KesToolProgress& progress, std::FILE* out);
