// The joined ZIP archive, read where the disks hold it: its listing and the
// extraction of single entries.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class KesInfoJoinedData;
class KesToolProgress;

struct KesInfoEntry {
    std::string name;    // as meant (KesZipMeantName): Windows-1252 unless flags say UTF-8
    uint16_t flags = 0;  // general-purpose bits, the UTF-8 one as meant
    uint16_t method = 0;
    bool encrypted = false;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    unz64_file_pos position{};  // where the directory holds it
};

// A file that could not be written, as opposed to an entry that could not be read.
struct KesInfoWriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The name in UTF-8, whichever encoding the entry's flags give it.
std::string KesInfoShownName(const KesInfoEntry& entry);

class KesInfoArchive {
public:
    // std::runtime_error when the data is no readable ZIP archive.
    explicit KesInfoArchive(KesInfoJoinedData& data);
    ~KesInfoArchive();
    KesInfoArchive(const KesInfoArchive&) = delete;
    KesInfoArchive& operator=(const KesInfoArchive&) = delete;

    const std::vector<KesInfoEntry>& Entries() const { return entries; }
    // The first entry of that name, letter case aside, as the setup finds it.
    const KesInfoEntry* Find(const std::string& name) const;
    // Writes the entry to target through a temporary file that becomes target,
    // with the entry's date, only when the whole entry has been read and its
    // CRC-32 matched; KesInfoWriteError when the file cannot be written.
    void Extract(const KesInfoEntry& entry, const std::filesystem::path& target,
                 KesToolProgress& progress);

private:
    // Streams the current entry to sink; empty or the fault.
    template <class Sink>
    std::string ReadCurrent(const KesInfoEntry& entry, KesToolProgress& progress, Sink sink);

    zlib_filefunc64_def io;
    unzFile zip;
    std::vector<KesInfoEntry> entries;
};
