#include "KesZipEntryData.h"

#include <algorithm>

#include "KesZipListing.h"

namespace {

constexpr uInt kInputSize = 64 * 1024;

int32_t StatusOfRead(int result) {
    return result == UNZ_ERRNO ? KesZipErrorArchive : KesZipErrorData;
}

}  // namespace

KesZipEntryData::~KesZipEntryData() {
    Close();
}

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
    expected = static_cast<uint64_t>(entry.size);
    expectedCrc = place.crc;
    crc = crc32(0, nullptr, 0);
    if (deflated && entry.compressedSize > 0) {
        input = std::make_unique_for_overwrite<uint8_t[]>(kInputSize);
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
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
        crc = crc32(crc, buffer, static_cast<uInt>(got));
    if (got < 0)
        return Fail(static_cast<int32_t>(got));
    if (got == 0 && !done)
        return Fail(Finish());
    return got;
}

int64_t KesZipEntryData::ReadStored(uint8_t* buffer, size_t capacity) {
    size_t filled = 0;
    while (filled < capacity) {
        const auto ask = static_cast<unsigned>(std::min<size_t>(capacity - filled, 1u << 30));
        const int got = unzReadCurrentFile(zip, buffer + filled, ask);
        if (got < 0)
            return StatusOfRead(got);
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
        produced += static_cast<uint64_t>(got);
    }
    return static_cast<int64_t>(filled);
}

int32_t KesZipEntryData::Refill() {
    if (stream.avail_in > 0 || inputEnded)
        return KesZipOk;
    const int got = unzReadCurrentFile(zip, input.get(), kInputSize);
    if (got < 0)
        return StatusOfRead(got);
    inputEnded = got == 0;
    stream.next_in = input.get();
    stream.avail_in = static_cast<uInt>(got);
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
        stream.next_out = within ? buffer + filled : &beyond;
        stream.avail_out = within ? static_cast<uInt>(std::min<uint64_t>(
                                        {capacity - filled, expected - produced, 1u << 30}))
                                  : 1;
        const uInt room = stream.avail_out;
        const int inflated = inflate(&stream, Z_NO_FLUSH);
        const uInt made = room - stream.avail_out;
        if (!within && made > 0)
            return KesZipErrorData;  // more data than declared
        filled += made;
        produced += made;
        if (inflated == Z_STREAM_END) {
            streamEnded = true;
        } else if (inflated == Z_BUF_ERROR) {
            // No progress: with the stored bytes all used, the stream is cut short.
            if (stream.avail_in == 0 && inputEnded)
                return produced < expected ? KesZipErrorSize : KesZipErrorData;
        } else if (inflated != Z_OK) {
            return KesZipErrorData;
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
        if (stream.avail_in > 0)
            return KesZipErrorData;
        uint8_t more = 0;
        const int got = unzReadCurrentFile(zip, &more, 1);
        if (got != 0)
            return got < 0 ? StatusOfRead(got) : KesZipErrorData;
    }
    if (crc != expectedCrc)
        return KesZipErrorCrc;
    done = true;
    return KesZipOk;
}

int32_t KesZipEntryData::Close() {
    if (inflating) {
        inflateEnd(&stream);
        inflating = false;
    }
    if (open) {
        open = false;
        const int closed = unzCloseCurrentFile(zip);
        if (closed != UNZ_OK && status == KesZipOk)
            status = StatusOfRead(closed);
    }
    if (status == KesZipOk && !done)
        status = KesZipErrorData;
    return status;
}
