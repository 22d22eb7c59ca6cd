/*
 * Decides how many archive bytes each disk carries and writes each disk's container. Every
 * container is first built with an empty entry 2 (DiskHead). Its last twelve bytes, entry 2's
 * length and the data item's header, are then patched to announce the part's size (DiskHeadFor),
 * and the part itself follows straight after. KesPackPlanDisks splits the archive evenly by count
 * or greedily by disk size. It then builds every head once to prove each part fits before anything
 * is written. KesPackWriteDisk expects the planned sizes and offsets that are their running sums.
 */
#include "KesPackDisks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "KesContainerImage.h"
#include "KesPackDescription.h"
#include "KesPackOutput.h"
#include "KesPackageFormat.h"
#include "KesToolProgress.h"

namespace {

// SplitBySize refuses any plan that would need more disks than this.
constexpr uint32_t kMaxDisks = 999;
// The data item's length field: its 30 bits bound a part.
constexpr uint64_t kMaxPart = KesItemLengthMask;
constexpr size_t kBlock = 1 << 20;

// The container with an empty part. Entry 2 comes last, so its data is the
// container's tail: its entry length and data item header end the bytes.
KesBytes DiskHead(const KesPackManifest& manifest, uint32_t number, uint32_t count) {
    // The container's header value is the disk number; only disk 1 carries entry 1, the
    // description, which records count.
    KesContainerImage image(KesInstallPackageType, number, manifest.compressedSignature);
    if (number == 1)
        image.AddEntry(1).AddData(KesPackDescribe(manifest, count));
    image.AddEntry(2).AddData({});
    return image.Serialize();
}

// The head with the lengths of a part of size bytes.
KesBytes DiskHeadFor(const KesPackManifest& manifest, uint32_t number, uint32_t count,
                     uint64_t size) {
    KesBytes head = DiskHead(manifest, number, count);
    // Two limits: the part must fit the 30-bit item length, and head plus part must stay within a
    // 32-bit length.
    if (size > kMaxPart || head.size() + size > 0xFFFFFFFFull)
        throw std::runtime_error("disk " + std::to_string(number) + "'s part of " +
                                 std::to_string(size) +
                                 " bytes is more than a container holds: give more disks");
    // Example: for a 1000-byte part, 1000 is added to the 32-bit length 12 bytes from the end, and
    // the item header 4 bytes from the end becomes KesItemData | 1000.
    unsigned char* tail = head.data() + head.size() - 12;
    KesPutLe32(tail, KesGetLe32(tail) + static_cast<uint32_t>(size));
    KesPutLe32(tail + 8, KesItemData | static_cast<uint32_t>(size));
    return head;
}

std::vector<uint64_t> SplitByCount(uint64_t total, uint32_t disks) {
    if (disks > total)
        throw std::runtime_error("disks = " + std::to_string(disks) + " leaves disks without data: "
                                 "the archive has only " + std::to_string(total) +
                                 " bytes (at most " + std::to_string(total) + " disks)");
    // Example: 10 bytes on 3 disks gives 4, 3, 3; the remainder goes one byte each to the first
    // disks. Refusing disks > total keeps every part non-empty.
    std::vector<uint64_t> sizes(disks, total / disks);
    for (uint64_t i = 0; i < total % disks; ++i)
        ++sizes[i];
    return sizes;
}

std::vector<uint64_t> SplitBySize(const KesPackManifest& manifest, uint64_t total,
                                  uint64_t firstDiskPrefix) {
    // What a disk holds besides its part, measured on an empty part.
    const uint64_t firstOverhead = firstDiskPrefix + DiskHead(manifest, 1, 1).size();
    // The heads of disk 1 of 1 and disk 2 of 2 stand for the first and the later disks; the first
    // also carries firstDiskPrefix and the description.
    const uint64_t otherOverhead = DiskHead(manifest, 2, 2).size();
    // diskSize counts the whole disk file, so a disk no larger than its overhead could hold no
    // archive byte.
    if (manifest.diskSize <= firstOverhead || manifest.diskSize <= otherOverhead)
        throw std::runtime_error("disk-size " + std::to_string(manifest.diskSize) +
                                 " leaves no room for data (the first disk needs more than " +
                                 std::to_string(firstOverhead) + " bytes, the others more than " +
                                 std::to_string(otherOverhead) + ")");
    // A disk's capacity is what the overhead leaves, but never more than one container item can
    // hold.
    const uint64_t firstCapacity = std::min(manifest.diskSize - firstOverhead, kMaxPart);
    const uint64_t otherCapacity = std::min(manifest.diskSize - otherOverhead, kMaxPart);
    // Example: total 2500, first capacity 1000, others 900 gives parts 1000, 900 and 600.
    std::vector<uint64_t> sizes{std::min(total, firstCapacity)};
    for (uint64_t left = total - sizes[0]; left > 0; left -= sizes.back()) {
        // Checked before each push, so the plan stops at 999 parts.
        if (sizes.size() == kMaxDisks)
            throw std::runtime_error("the archive needs more than 999 disks of that size");
        sizes.push_back(std::min(left, otherCapacity));
    }
    return sizes;
}

}  // namespace

std::vector<uint64_t> KesPackPlanDisks(const KesPackManifest& manifest, uint64_t archiveSize,
                                       uint64_t firstDiskPrefix) {
    // A nonzero disk count in the manifest wins; otherwise the archive is split by disk-size.
    std::vector<uint64_t> sizes = manifest.diskCount
                                      ? SplitByCount(archiveSize, manifest.diskCount)
                                      : SplitBySize(manifest, archiveSize, firstDiskPrefix);
    const auto count = static_cast<uint32_t>(sizes.size());
    // The result is discarded: the call is made for its size checks, so an oversized part fails
    // here, before any disk is written.
    for (uint32_t i = 0; i < count; ++i)
        DiskHeadFor(manifest, i + 1, count, sizes[i]);  // each part fits its container
    return sizes;
}

uint64_t KesPackWriteDisk(KesPackTemporary& out, const KesPackManifest& manifest, uint32_t number,
                          uint32_t count, std::FILE* archive, uint64_t offset, uint64_t size,
                          KesToolProgress& progress) {
    const KesBytes head = DiskHeadFor(manifest, number, count, size);
    out.Write(head.data(), head.size());
    // Each disk seeks to its own part rather than relying on where the previous read stopped.
    if (fseeko(archive, static_cast<off_t>(offset), SEEK_SET) != 0)
        throw std::runtime_error("cannot read the archive: " + KesPackReason());
    std::vector<char> block(kBlock);
    for (uint64_t done = 0; done < size;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), size - done));
        // A short read, whether end of file or error, fails the disk, since the plan promised size
        // bytes from offset.
        if (std::fread(block.data(), 1, want, archive) != want)
            throw std::runtime_error("cannot read the archive: " + KesPackReason());
        out.Write(block.data(), want);
        done += want;
        progress.Show("writing disk " + std::to_string(number), done, size);
    }
    // The container's length, head plus part; for disk 1 the caller writes it into the trailer.
    return head.size() + size;
}
