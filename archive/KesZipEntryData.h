// The data of one entry, read from the archive as stored and decoded here, so
// that it is checked whole: a Stored entry is exactly its declared size; a
// Deflated one is a deflate stream that ends exactly at the declared size
// and uses exactly the declared compressed bytes; the CRC-32 matches.
#pragma once

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "KesZipCatalog.h"

class KesZipEntryData {
public:
    explicit KesZipEntryData(unzFile archive) : zip(archive) {}
    ~KesZipEntryData();
    KesZipEntryData(const KesZipEntryData&) = delete;
    KesZipEntryData& operator=(const KesZipEntryData&) = delete;

    // Opens the archive's current entry, which must be the one described; a KesZipStatus.
    int32_t Open(const KesZipEntry& entry, const KesZipEntryPlace& place);

    // Up to capacity decoded bytes: the count, 0 once the whole entry came
    // and passed every check, or a negative KesZipStatus (from then on).
    int64_t Read(uint8_t* buffer, size_t capacity);

    // Closes the entry: KesZipOk only when it was read to its end and passed.
    int32_t Close();

private:
    int64_t Fail(int32_t failure);
    // Takes more stored bytes into the inflater's input; a KesZipStatus.
    int32_t Refill();
    int64_t ReadStored(uint8_t* buffer, size_t capacity);
    int64_t ReadDeflated(uint8_t* buffer, size_t capacity);
    // The checks at the end of the data; a KesZipStatus.
    int32_t Finish();

    unzFile zip;
    bool open = false;
    bool inflating = false;
    bool streamEnded = false;
    bool inputEnded = false;
    bool done = false;
    int32_t status = 0;
    uint64_t expected = 0;
    uint64_t produced = 0;
    uint32_t expectedCrc = 0;
    uint32_t crc = 0;
    z_stream stream{};
    std::unique_ptr<uint8_t[]> input;
};
