// The data of every disk: entry 2 of the package and of each further disk's
// "disk%d.dat", found where the setup looks for it, joined in disk order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "KesFolderImage.h"

class KesCompiledFile;
class KesToolProgress;

struct KesInfoDisk {
    uint32_t number = 0;
    std::filesystem::path path;
    uint32_t dataSize = 0;
};

struct KesInfoData {
    KesBytes archive;
    std::vector<KesInfoDisk> disks;
    std::vector<std::string> faults;
};

// Beside the package, then in the sibling folder "disk%d" (the package's
// folder name without a final "Disk1"); empty when neither exists.
std::filesystem::path KesInfoFindDisk(const std::filesystem::path& packagePath, uint32_t number);

KesInfoData KesInfoJoinDisks(KesCompiledFile& first, const std::filesystem::path& packagePath,
                             int32_t diskCount, KesToolProgress& progress);
