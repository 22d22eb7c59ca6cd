// The joined ZIP archive, read in memory: its listing, a full check of every
// entry's data and CRC-32, and extraction of single entries.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "KesFolderImage.h"

class KesToolProgress;

struct KesInfoEntry {
    std::string name;  // as stored (Windows-1252)
    uint16_t method = 0;
    bool encrypted = false;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    unz_file_pos position{};  // where the directory holds it
};

class KesInfoArchive {
public:
    // std::runtime_error when the bytes are no readable ZIP archive.
    explicit KesInfoArchive(KesBytes& bytes);
    ~KesInfoArchive();
    KesInfoArchive(const KesInfoArchive&) = delete;
    KesInfoArchive& operator=(const KesInfoArchive&) = delete;

    const std::vector<KesInfoEntry>& Entries() const { return entries; }
    // The first entry of that name, letter case aside, as the setup finds it.
    const KesInfoEntry* Find(const std::string& name) const;
    // Reads every entry to its end; one fault per damaged entry.
    std::vector<std::string> Test(KesToolProgress& progress);
    // Writes the entry to target through a temporary file that becomes target
    // only when the whole entry has been read and its CRC-32 matched.
    void Extract(const KesInfoEntry& entry, const std::filesystem::path& target,
                 KesToolProgress& progress);

private:
    // Streams the current entry to sink; empty or the fault.
    template <class Sink>
    std::string ReadCurrent(const KesInfoEntry& entry, KesToolProgress& progress, Sink sink);

    zlib_filefunc_def io;
    unzFile zip;
    std::vector<KesInfoEntry> entries;
};
