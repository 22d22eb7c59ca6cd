// What was parsed of one archive's central directory: the listing records,
// where each entry sits in the directory, and a name index. It is kept for
// the next listing of the same, unchanged archive.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KesZipEntryPath.h"
#include "KesZipListing.h"

class KesZipFileStream;

// Where the archive is and where its directory lies.
struct KesZipIdentity {
    std::string path;
    uint64_t size = 0;
    uint64_t entryCount = 0;
    uint64_t directoryOffset = 0;
    uint32_t commentLength = 0;
};

// Facts of an entry the listing record does not carry.
struct KesZipEntryPlace {
    unz64_file_pos position;  // in the central directory
    uint32_t crc;
    uint16_t flags;
    uint16_t method;
    // The name the entry means and the flags to read it by (KesZipMeantName).
    const char* meantName;
    uint16_t meantFlags;
};

class KesZipCatalog {
public:
    // Reads the whole central directory; null when it is damaged.
    static std::shared_ptr<const KesZipCatalog> Read(unzFile zip, KesZipFileStream& stream,
                                                     const KesZipIdentity& identity);

    // The listing of an archive without entries.
    static std::shared_ptr<const KesZipCatalog> Empty(const std::string& path, const char* comment);

    const KesZipIdentity& Identity() const { return identity; }
    int32_t Count() const { return static_cast<int32_t>(places.size()); }
    const KesZipEntry* Entries() const { return entries.data(); }
    const KesZipEntryPlace& Place(int32_t at) const { return places[static_cast<size_t>(at)]; }
    const std::vector<int16_t>& ListedMarks() const { return listedMarks; }
    int32_t Find(std::string_view name) const;

private:
    void AddTerminator(const char* comment);

    struct FoldedHash {
        size_t operator()(std::string_view text) const;
    };
    struct FoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };

    KesZipIdentity identity;
    std::vector<KesZipEntry> entries;  // then the terminator
    std::vector<KesZipEntryPlace> places;
    std::vector<int16_t> listedMarks;
    std::vector<std::unique_ptr<char[]>> texts;
    std::unordered_map<std::string_view, int32_t, FoldedHash, FoldedEqual> index;
};
