// Writes the product's files out of the archive into one folder, without
// installing anything: no registry, no Windows or system folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

class KesInfoArchive;
class KesToolProgress;
struct KesInfoDescription;

// The stored name as a path below the target, or empty when it is absolute,
// carries a drive letter or climbs out with "..".
std::filesystem::path KesInfoSafeName(const std::string& stored);

// One fault per file that could not be written; each file is written whole
// or not at all, and one that exists already only with force.
std::vector<std::string> KesInfoExtract(KesInfoArchive& archive,
                                        const KesInfoDescription& description,
                                        const std::filesystem::path& folder, bool force,
                                        KesToolProgress& progress, std::FILE* out);
