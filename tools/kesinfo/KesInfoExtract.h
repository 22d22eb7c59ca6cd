// Writes the product's files out of the archive into one folder, without
// installing anything: no registry, no Windows or system folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class KesInfoArchive;
class KesInfoProgress;
struct KesInfoEntry;
struct KesSetupDescription;

// The entry's name as a path below the target, by the rules the setup
// extracts by; empty when they refuse it.
std::filesystem::path KesInfoSafeName(const KesInfoEntry& entry);

// One fault per file that could not be written; each file is written whole
// or not at all.
std::vector<std::string> KesInfoExtract(KesInfoArchive& archive,
                                        const KesSetupDescription& description,
                                        const std::filesystem::path& folder,
                                        KesInfoProgress& progress, std::FILE* out);
