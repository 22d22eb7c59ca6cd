/*
 * Presents the data entries of several disks as one read-only byte range that minizip can read as
 * a single archive. The constructor records where each part begins. ReadAt finds a part by binary
 * search over those starts, opens it through Enter, seeks inside its data entry and reads, and
 * keeps going across part boundaries until it has the count. Only one part's package is open at a
 * time, and Enter replaces it as reads move between disks. The stream functions wrap ReadAt with a
 * position for each stream and report a failed read through ErrorStream.
 */
#include "KesInfoJoinedData.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "KesFileException.h"
#include "KesFolderFile.h"
#include "KesInfoPackage.h"
#include "KesPackageFormat.h"

namespace {

// One is made for each minizip open, so streams over the same data each keep a position of their
// own; failed records that ReadAt threw.
struct Stream {
    KesInfoJoinedData* data;
    uint64_t position = 0;
    bool failed = false;
};

// Only plain read mode is accepted; any write or create mode returns null, and minizip treats that
// as a failed open. The name is ignored, and opaque is the object that Functions passed.
voidpf OpenStream(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    return new Stream{static_cast<KesInfoJoinedData*>(opaque)};
}

uLong ReadStream(voidpf, voidpf opened, void* buffer, uLong size) {
    auto* stream = static_cast<Stream*>(opened);
    // The disk-naming message is dropped here: minizip sees a short read of 0 bytes, and
    // ErrorStream then reports 1.
    try {
        const size_t got = stream->data->ReadAt(stream->position, buffer, size);
        stream->position += got;
        return static_cast<uLong>(got);
    } catch (const std::runtime_error&) {
        stream->failed = true;
        return 0;
    }
}

// Writes always report zero bytes written, so the archive cannot be changed through these
// functions.
uLong WriteStream(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T TellStream(voidpf, voidpf opened) {
    return static_cast<Stream*>(opened)->position;
}

// The offset is unsigned, so each origin can only move forward from its base. A target past Size
// is refused and the end itself is allowed: with Size 100, SEEK_END with offset 0 gives 100, and
// SEEK_SET with 101 returns -1.
long SeekStream(voidpf, voidpf opened, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<Stream*>(opened);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = stream->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = stream->data->Size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    if (base + offset > stream->data->Size())
        return -1;
    stream->position = base + offset;
    return 0;
}

int CloseStream(voidpf, voidpf opened) {
    delete static_cast<Stream*>(opened);
    return 0;
}

int ErrorStream(voidpf, voidpf opened) {
    return static_cast<Stream*>(opened)->failed ? 1 : 0;
}

}  // namespace

// starts[i] is the sum of the sizes before part i: sizes 10, 0 and 5 give starts 0, 10 and 10, and
// iSize 15.
KesInfoJoinedData::KesInfoJoinedData(std::vector<KesInfoPart> joined) : parts(std::move(joined)) {
    for (const KesInfoPart& part : parts) {
        starts.push_back(iSize);
        iSize += part.size;
    }
}

KesInfoJoinedData::~KesInfoJoinedData() = default;

void KesInfoJoinedData::Enter(size_t index) {
    if (iOpen == index)
        return;
    // The previous package is released and iOpen cleared before the new one is opened, so a throw
    // from the constructor or from the entry open leaves no part marked as open.
    pOpen.reset();
    iOpen = SIZE_MAX;
    const KesInfoPart& part = parts[index];
    auto package = std::make_unique<KesInfoPackage>(part.path);
    try {
        // The KesFileException is turned into a runtime_error naming the disk, which is the type
        // ReadStream catches.
        KesOpenPackageEntry(package->Container(), KesDataEntry);
    } catch (const KesFileException&) {
        throw std::runtime_error("disk " + std::to_string(part.number) +
                                 ": its data entry cannot be read");
    }
    pOpen = std::move(package);
    iOpen = index;
}

size_t KesInfoJoinedData::ReadAt(uint64_t offset, void* buffer, size_t count) {
    size_t done = 0;
    auto* into = static_cast<unsigned char*>(buffer);
    while (done < count && offset + done < iSize) {
        const uint64_t at = offset + done;
        // upper_bound finds the first start greater than at, and minus one gives the last part
        // that begins at or before it. With starts 0, 10 and 10, offset 10 picks part 2 and skips
        // the empty part 1.
        const size_t index = static_cast<size_t>(
            std::upper_bound(starts.begin(), starts.end(), at) - starts.begin() - 1);
        const KesInfoPart& part = parts[index];
        const uint64_t within = at - starts[index];
        if (within >= part.size)
            break;  // cannot be: an empty part shares its start with the next
        Enter(index);
        KesFolderFile& container = pOpen->Container();
        // The amount is capped by what is still wanted, by what is left in this part, and by
        // 0x40000000, so it fits the uint32_t count that Read takes.
        const auto want = static_cast<uint32_t>(
            std::min<uint64_t>({count - done, part.size - within, 0x40000000u}));
        uint32_t got = 0;
        try {
            if (!container.SeekEntry(static_cast<int32_t>(within), KesSeekStart))
                throw std::runtime_error("");
            container.Read(into + done, want, got);
        } catch (const std::exception&) {
            got = 0;
        }
        // A failed seek, an exception and a zero-byte read all end here in one error naming the
        // disk and the offset within it. This also keeps the loop from spinning without progress.
        if (got == 0)
            throw std::runtime_error("disk " + std::to_string(part.number) +
                                     ": its data cannot be read at byte " +
                                     std::to_string(within));
        done += got;
    }
    return done;
}

// opaque is this, so the object must outlive minizip's use of every stream opened through these
// functions.
zlib_filefunc64_def KesInfoJoinedData::Functions() {
    return zlib_filefunc64_def{OpenStream,  ReadStream,  WriteStream, TellStream,
                               SeekStream,  CloseStream, ErrorStream, this};
}
