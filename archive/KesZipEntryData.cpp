/*
 * Reads one entry's data in pieces and checks it as a direct read must. Open checks the method and
 * sizes, then opens the entry raw through minizip only to learn where its stored bytes start. From
 * there, stored data is copied and deflated data inflated straight from source. Read feeds each
 * piece into a running CRC-32; when nothing more comes, it lets Finish compare the size, the end
 * of the stream and the CRC. The first failure stays in status. Close releases the inflater and
 * closes the minizip entry, and an unfinished read becomes a data error.
 */
#include "KesZipEntryData.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>

#include "KesZipFileStream.h"
#include "KesZipListing.h"

namespace {

// Caps both the bytes of one direct read and the size of the inflater's input buffer.
constexpr uInt kInputSize = 256 * 1024;

// The inflater's input, kept for the thread's next entry.
thread_local std::unique_ptr<uint8_t[]> input;

// UNZ_ERRNO means the archive file could not be read; any other minizip failure counts as bad
// entry data.
int32_t StatusOfRead(int result) {
    return result == UNZ_ERRNO ? KesZipErrorArchive : KesZipErrorData;
}

}  // namespace

KesZipEntryData::~KesZipEntryData() {
    Close();
}

// Only the first failure is kept, so a later, secondary error cannot hide the cause.
int64_t KesZipEntryData::Fail(int32_t failure) {
    if (status == KesZipOk)
        status = failure;
    return status;
}

int32_t KesZipEntryData::Open(const KesZipEntry& entry, const KesZipEntryPlace& place) {
    // The library would hand out the packed bytes of other methods unchecked.
    if (place.method != 0 && place.method != Z_DEFLATED)
        return KesZipErrorData;
    const bool deflated = place.method == Z_DEFLATED;
    // Stored data is its own size; an empty entry may have no data at all.
    if (deflated ? entry.compressedSize == 0 && entry.size != 0
                 : entry.compressedSize != entry.size)
        return KesZipErrorData;
    const int opened = unzOpenCurrentFile2(zip, nullptr, nullptr, 1);
    if (opened != UNZ_OK)
        return StatusOfRead(opened);
    open = true;
    // With the entry opened raw, this is the offset of its first stored byte, where TakeStored
    // starts reading.
    storedAt = static_cast<uint64_t>(unzGetCurrentFileZStreamPos64(zip));
    storedLeft = static_cast<uint64_t>(entry.compressedSize);
    expected = static_cast<uint64_t>(entry.size);
    expectedCrc = place.crc;
    crc = 0;
    // An empty deflated entry gets no inflater and takes the stored path, which yields nothing;
    // Finish still checks its size of 0 and its CRC.
    if (deflated && entry.compressedSize > 0) {
        if (!input)
            input = std::make_unique_for_overwrite<uint8_t[]>(kInputSize);
        inflater = std::make_unique<KesZipInflater>();
        if (!inflater->Ready())
            return static_cast<int32_t>(Fail(KesZipErrorData));
        inflating = true;
    }
    return KesZipOk;
}

int64_t KesZipEntryData::Read(uint8_t* buffer, size_t capacity) {
    if (status != KesZipOk || !open)
        return status != KesZipOk ? status : Fail(KesZipErrorData);
    if (done)
        return 0;
    const int64_t got = inflating ? ReadDeflated(buffer, capacity) : ReadStored(buffer, capacity);
    if (got > 0)
        crc = libdeflate_crc32(crc, buffer, static_cast<size_t>(got));
    if (got < 0)
        return Fail(static_cast<int32_t>(got));
    // A read of zero bytes that has not yet passed Finish is the end of the input, and Finish
    // decides whether it ended as declared.
    if (got == 0 && !done)
        return Fail(Finish());
    return got;
}

int32_t KesZipEntryData::TakeStored(uint8_t* buffer, size_t capacity, size_t& got) {
    // For example, with 1 MB of room and 600 KB stored, got is 256 KB, the input cap.
    got = static_cast<size_t>(std::min<uint64_t>({capacity, storedLeft, kInputSize}));
    if (got == 0)
        return KesZipOk;
    if (!source.ReadDirect(storedAt, buffer, static_cast<uint32_t>(got))) {
        got = 0;
        return KesZipErrorArchive;
    }
    storedAt += got;
    storedLeft -= got;
    return KesZipOk;
}

int64_t KesZipEntryData::ReadStored(uint8_t* buffer, size_t capacity) {
    size_t filled = 0;
    while (filled < capacity) {
        size_t got = 0;
        if (const int32_t taken = TakeStored(buffer + filled, capacity - filled, got);
            taken != KesZipOk)
            return taken;
        if (got == 0)
            break;
        filled += got;
        produced += got;
    }
    return static_cast<int64_t>(filled);
}

int32_t KesZipEntryData::Refill() {
    // New input is fetched only once the inflater has nothing pending, and never after the stored
    // bytes ran out.
    if (inflater->Pending() > 0 || inputEnded)
        return KesZipOk;
    size_t got = 0;
    if (const int32_t taken = TakeStored(input.get(), kInputSize, got); taken != KesZipOk)
        return taken;
    inputEnded = got == 0;
    inflater->SetInput(input.get(), got);
    return KesZipOk;
}

int64_t KesZipEntryData::ReadDeflated(uint8_t* buffer, size_t capacity) {
    size_t filled = 0;
    // At the declared size the stream must end: it is followed there
    // whatever the room left.
    while (!streamEnded && (filled < capacity || produced >= expected)) {
        if (const int32_t refilled = Refill(); refilled != KesZipOk)
            return refilled;
        // Beyond the declared size, one byte of room shows whether the stream
        // would go on.
        uint8_t beyond = 0;
        const bool within = produced < expected;
        uint8_t* const out = within ? buffer + filled : &beyond;
        // For example, with 64 KB of room, expected 100 KB and produced 90 KB, room is 10 KB.
        const size_t room = within
                                ? static_cast<size_t>(std::min<uint64_t>(
                                      {capacity - filled, expected - produced, uint64_t{1} << 30}))
                                : 1;
        // Noting what was pending before the step lets a step that neither made output nor used
        // input be told apart from progress.
        const size_t pending = inflater->Pending();
        const KesZipInflater::Step step = inflater->Inflate(out, room);
        if (!within && step.made > 0)
            return KesZipErrorData;  // more data than declared
        filled += step.made;
        produced += step.made;
        if (step.damaged)
            return KesZipErrorData;
        if (step.ended) {
            streamEnded = true;
        } else if (step.made == 0 && inflater->Pending() == pending) {
            // No progress: with the stored bytes all used, the stream is cut
            // short; with bytes left, they cannot go on.
            if (pending > 0 || inputEnded)
                return pending == 0 && produced < expected ? KesZipErrorSize : KesZipErrorData;
        }
    }
    return static_cast<int64_t>(filled);
}

int32_t KesZipEntryData::Finish() {
    if (produced != expected)
        return KesZipErrorSize;
    if (inflating) {
        if (!streamEnded)
            return KesZipErrorData;
        // The stream's end must also be the end of the stored bytes.
        if (inflater->Unused() > 0 || storedLeft > 0)
            return KesZipErrorData;
    }
    if (crc != expectedCrc)
        return KesZipErrorCrc;
    // done makes later Reads return 0 and lets Close keep the success status.
    done = true;
    return KesZipOk;
}

int32_t KesZipEntryData::Close() {
    if (inflating) {
        inflater.reset();
        inflating = false;
    }
    if (open) {
        open = false;
        const int closed = unzCloseCurrentFile(zip);
        // A failure to close counts only when nothing failed before.
        if (closed != UNZ_OK && status == KesZipOk)
            status = StatusOfRead(closed);
    }
    // An entry closed before it was read to its checked end is a data error, so a partly read
    // entry never reports success.
    if (status == KesZipOk && !done)
        status = KesZipErrorData;
    return status;
}
