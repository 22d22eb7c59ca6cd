#include "KesPackDisks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "KesContainerImage.h"
#include "KesPackDescription.h"
#include "KesPackageFormat.h"

namespace {

constexpr uint32_t kMaxDisks = 999;

KesBytes DiskContainer(const KesPackManifest& manifest, uint32_t number, uint32_t diskCount,
                       KesBytes part) {
    KesContainerImage image(KesInstallPackageType, number, manifest.compressedSignature);
    if (number == 1)
        image.AddEntry(1).AddData(KesPackDescribe(manifest, diskCount));
    image.AddEntry(2).AddData(std::move(part));
    return image.Serialize();
}

std::vector<size_t> SplitByCount(size_t total, uint32_t disks) {
    std::vector<size_t> sizes(disks, total / disks);
    for (size_t i = 0; i < total % disks; ++i)
        ++sizes[i];
    return sizes;
}

std::vector<size_t> SplitBySize(const KesPackManifest& manifest, size_t total,
                                uint64_t firstDiskPrefix) {
    // What a disk holds besides its part, measured on an empty part.
    const uint64_t firstOverhead = firstDiskPrefix + DiskContainer(manifest, 1, 1, {}).size();
    const uint64_t otherOverhead = DiskContainer(manifest, 2, 2, {}).size();
    if (manifest.diskSize < firstOverhead || manifest.diskSize <= otherOverhead)
        throw std::runtime_error("disk-size " + std::to_string(manifest.diskSize) +
                                 " cannot hold a disk's own structure (first disk needs " +
                                 std::to_string(firstOverhead) + " bytes)");
    const uint64_t firstCapacity = manifest.diskSize - firstOverhead;
    const uint64_t otherCapacity = manifest.diskSize - otherOverhead;
    std::vector<size_t> sizes{static_cast<size_t>(std::min<uint64_t>(total, firstCapacity))};
    for (size_t left = total - sizes[0]; left > 0; left -= sizes.back()) {
        if (sizes.size() == kMaxDisks)
            throw std::runtime_error("the archive needs more than 999 disks of that size");
        sizes.push_back(static_cast<size_t>(std::min<uint64_t>(left, otherCapacity)));
    }
    return sizes;
}

}  // namespace

std::vector<KesBytes> KesPackLayDisks(const KesPackManifest& manifest, const KesBytes& archive,
                                      uint64_t firstDiskPrefix) {
    const std::vector<size_t> sizes = manifest.diskCount
                                          ? SplitByCount(archive.size(), manifest.diskCount)
                                          : SplitBySize(manifest, archive.size(), firstDiskPrefix);
    const auto count = static_cast<uint32_t>(sizes.size());
    std::vector<KesBytes> disks;
    size_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const auto begin = archive.begin() + static_cast<long>(offset);
        disks.push_back(DiskContainer(manifest, i + 1, count,
                                      KesBytes(begin, begin + static_cast<long>(sizes[i]))));
        offset += sizes[i];
    }
    return disks;
}
