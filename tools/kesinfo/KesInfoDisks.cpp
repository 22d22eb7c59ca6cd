/*
 * Finds and measures a package's disks the way the setup does. KesInfoFindDisks takes disk 1 from
 * the container already open, checks the description's disk count, then for each further disk asks
 * KesInfoFindDisk where the setup would find it, opens it and records the size of its data entry.
 * Faults are collected rather than thrown, so one bad disk does not hide the others.
 * KesInfoReadDataEntry later streams a data entry block by block; it and KesInfoDataSize both
 * close every opened level through CloseAll.
 */
#include "KesInfoDisks.h"

#include <stdexcept>
#include <vector>

#include "KesDiskSearch.h"
#include "KesFileException.h"
#include "KesFolderFile.h"
#include "KesInfoPackage.h"
#include "KesMachine.h"
#include "KesPackageFormat.h"
#include "KesToolProgress.h"

namespace {

// The setup asks for every disk up to its count; no author ships more.
constexpr int32_t kMaxDisks = 999;
// The read size for a data entry, which is also the buffer's size.
constexpr uint32_t kBlock = 65536;

std::string DiskName(uint32_t number) {
    return "disk" + std::to_string(number) + ".dat";
}

// Closes every level opened, also when reading threw.
void CloseAll(KesFolderFile& container) {
    try {
        // Calls CloseEntry until it reports nothing left open; a KesFileException is swallowed so
        // cleanup itself never throws.
        while (container.CloseEntry()) {
        }
    } catch (const KesFileException&) {
    }
}

}  // namespace

std::filesystem::path KesInfoFindDisk(const std::filesystem::path& packagePath, uint32_t number) {
    // Converted to the Windows form used by the disk search; an empty result means no disk is
    // looked for.
    const std::string package = kes::machine::ToWindows(std::filesystem::absolute(packagePath));
    KesString found;
    if (package.empty() || !KesFindDiskNearby(package.c_str(), static_cast<int>(number), found))
        return {};
    return kes::machine::ToHost(static_cast<const char*>(found));
}

uint64_t KesInfoDataSize(KesFolderFile& container) {
    try {
        KesOpenPackageEntry(container, KesDataEntry);
    } catch (const KesFileException&) {
        // Any failure to open entry 2 is reported as a missing data entry.
        throw std::runtime_error("it has no data entry (entry 2)");
    }
    uint32_t size = 0;
    // The size is a 32-bit value here, so a data entry reports at most 4 GiB minus one byte.
    container.GetEntrySize(size);
    CloseAll(container);
    return size;
}

std::string KesInfoReadDataEntry(KesFolderFile& container, const std::string& label,
                                 KesToolProgress& progress,
                                 const std::function<void(const unsigned char*, size_t)>& sink) {
    std::string fault;
    try {
        KesOpenPackageEntry(container, KesDataEntry);
        uint32_t size = 0;
        container.GetEntrySize(size);
        std::vector<unsigned char> block(kBlock);
        uint64_t done = 0;
        uint32_t got = 0;
        for (container.Read(block.data(), kBlock, got); got > 0;
             container.Read(block.data(), kBlock, got)) {
            // Without a sink the entry is still read through, which checks that it can be copied.
            if (sink)
                sink(block.data(), got);
            done += got;
            progress.Show("reading " + label, done, size);
        }
        // A read that ends short of the declared size, such as 40000 of 65536 bytes, becomes a
        // returned fault rather than a thrown error.
        if (done != size)
            fault = label + ": its data entry holds " + std::to_string(done) + " of its " +
                    std::to_string(size) + " bytes";
    } catch (const KesFileFolderNotFoundException&) {
        fault = label + ": no data entry (entry 2)";
    } catch (const KesFileException&) {
        fault = label +
                ": its data entry is damaged; the setup would stop with \"Unknown "
                "Exception!\"";
    }
    // Runs on every path, after success or after any caught fault.
    CloseAll(container);
    progress.Clear();
    return fault;
}

KesInfoDisks KesInfoFindDisks(KesFolderFile& first, const std::filesystem::path& packagePath,
                              int32_t diskCount) {
    KesInfoDisks disks;
    try {
        // A failure on disk 1 is recorded but does not stop the search for the others.
        disks.parts.push_back({1, packagePath, KesInfoDataSize(first)});
    } catch (const std::exception& error) {
        disks.faults.push_back("disk 1: " + std::string(error.what()));
    }
    // A negative count is reported on its own, and no further disk is looked for.
    if (diskCount < 0) {
        disks.faults.push_back("the description's disk count " + std::to_string(diskCount) +
                               " is refused by the setup (\"Installation is corrupt.\")");
        return disks;
    }
    // Above 999 no further disk is looked for; disk 1 stays listed.
    if (diskCount > kMaxDisks) {
        disks.faults.push_back("the description claims " + std::to_string(diskCount) +
                               " disks; further disks were not looked for");
        return disks;
    }
    // Starts at 2 because the package itself is disk 1, so a count of 0 or 1 runs no iteration.
    for (int32_t i = 2; i <= diskCount; ++i) {
        const auto number = static_cast<uint32_t>(i);
        const std::string label = "disk " + std::to_string(i);
        const std::filesystem::path path = KesInfoFindDisk(packagePath, number);
        if (path.empty()) {
            disks.faults.push_back(label + ": " + DiskName(number) +
                                   " is missing (the setup would ask for it)");
            // A missing disk is reported and the next one is still looked for, so every gap shows.
            continue;
        }
        try {
            KesInfoPackage disk(path, true);
            disks.parts.push_back({number, path, KesInfoDataSize(disk.Container())});
        } catch (const std::exception& error) {
            disks.faults.push_back(label + ": " + path.string() + ": " + error.what());
        }
    }
    return disks;
}
