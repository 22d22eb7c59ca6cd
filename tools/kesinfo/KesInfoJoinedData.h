// The data of every disk read as one archive where it lies: entry 2 of the
// package and of each further disk's container, in disk order, never joined
// in memory. One disk's file is open at a time; minizip reads through the
// functions this gives it.
#pragma once

#include <minizip/ioapi.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class KesInfoPackage;

struct KesInfoPart {
    uint32_t number = 0;
    std::filesystem::path path;
    uint64_t size = 0;  // bytes of entry 2's data
};

class KesInfoJoinedData {
public:
    explicit KesInfoJoinedData(std::vector<KesInfoPart> parts);
    ~KesInfoJoinedData();
    KesInfoJoinedData(const KesInfoJoinedData&) = delete;
    KesInfoJoinedData& operator=(const KesInfoJoinedData&) = delete;

    uint64_t Size() const { return iSize; }
    // Up to count bytes at offset, fewer only at the end; std::runtime_error
    // naming the disk when its data cannot be read.
    size_t ReadAt(uint64_t offset, void* buffer, size_t count);
    // The functions for unzOpen2_64; each stream they open has a position of
    // its own.
    zlib_filefunc64_def Functions();

private:
    // Opens part index and its data entry, unless it is open already.
    void Enter(size_t index);

    std::vector<KesInfoPart> parts;
    std::vector<uint64_t> starts;  // where each part begins in the joined data
    uint64_t iSize = 0;
    size_t iOpen = SIZE_MAX;
    std::unique_ptr<KesInfoPackage> pOpen;
};
