// The data of one entry, read from the archive as stored and decoded here, so
// that it is checked whole: a Stored entry is exactly its declared size; a
// Deflated one is a deflate stream that ends exactly at the declared size
// and uses exactly the declared compressed bytes; the CRC-32 matches. The
// library checks the entry's local header; its stored bytes are then read
// straight from the archive, in large blocks.
#pragma once

#include <minizip/unzip.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "KesZipCatalog.h"
#include "KesZipInflater.h"

class KesZipFileStream;

class KesZipEntryData {
public:
    // archive reads through file.
    KesZipEntryData(unzFile archive, KesZipFileStream& file) : zip(archive), source(file) {}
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
    // Up to capacity of the stored bytes not yet read; a KesZipStatus.
    int32_t TakeStored(uint8_t* buffer, size_t capacity, size_t& got);
    int64_t ReadDeflated(uint8_t* buffer, size_t capacity);
    // The checks at the end of the data; a KesZipStatus.
    int32_t Finish();

    unzFile zip;
    KesZipFileStream& source;
    uint64_t storedAt = 0;    // where the entry's stored bytes begin in the archive
    uint64_t storedLeft = 0;  // of them, not yet read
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
    std::unique_ptr<KesZipInflater> inflater;
};
