// The disks of a package: the package itself and each further disk's
// "disk%d.dat", found where the setup looks for it and opened as the setup
// opens it. Their data is joined later (KesInfoSetupReader).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class KesFolderFile;
class KesToolProgress;

struct KesInfoPart {
    uint32_t number = 0;
    std::filesystem::path path;
    uint64_t size = 0;  // bytes of entry 2's data
};

struct KesInfoDisks {
    std::vector<KesInfoPart> parts;  // the disks found, in disk order
    std::vector<std::string> faults;
};

// Where the setup finds the disk without asking (KesFindDiskNearby); empty
// when it would ask.
std::filesystem::path KesInfoFindDisk(const std::filesystem::path& packagePath, uint32_t number);

// The disks the description's count asks for, first is the package's open
// container. A count the setup refuses is a fault, and so is a disk it would
// not find or could not read.
KesInfoDisks KesInfoFindDisks(KesFolderFile& first, const std::filesystem::path& packagePath,
                              int32_t diskCount);

// The size of a container's data entry (entry 2); std::runtime_error when it
// has none the setup can copy.
uint64_t KesInfoDataSize(KesFolderFile& container);

// Reads a container's data entry to its end in the setup's blocks, as the
// setup copies it, handing each block to sink; empty, or what stopped it.
std::string KesInfoReadDataEntry(
    KesFolderFile& container, const std::string& label, KesToolProgress& progress,
    const std::function<void(const unsigned char*, size_t)>& sink = nullptr);
