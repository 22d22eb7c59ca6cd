// The package's archive put through the archive reader the setup installs
// with: joined into one temporary file as the setup joins it (each disk's
// data entry read to its end in the setup's blocks), then listed by it. The
// listing is what kesinfo shows and extracts from; --test reads each entry
// as its extraction reads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "KesInfoDisks.h"

class KesToolProgress;
struct KesSetupDescription;
struct KesZipListing;

class KesInfoSetupReader {
public:
    // Faults of the disks' data entries, and of a listing the reader refuses,
    // go to faults; Listing() is null unless the archive was joined and listed.
    KesInfoSetupReader(const std::vector<KesInfoPart>& parts, KesToolProgress& progress,
                       std::vector<std::string>& faults);
    ~KesInfoSetupReader();
    KesInfoSetupReader(const KesInfoSetupReader&) = delete;
    KesInfoSetupReader& operator=(const KesInfoSetupReader&) = delete;

    KesZipListing* Listing() const { return pListing; }
    // The joined archive's bytes.
    uint64_t Size() const { return iSize; }

    // One fault for each entry the description names that the setup would not
    // install whole; faults of other entries (never taken out) as warnings.
    void Verify(const KesSetupDescription& description, KesToolProgress& progress,
                std::vector<std::string>& faults, std::vector<std::string>& warnings);

private:
    // Writes the disks' data into path; false with a fault when it is not whole.
    bool Join(const std::vector<KesInfoPart>& parts, KesToolProgress& progress,
              std::vector<std::string>& faults);

    std::filesystem::path path;
    std::string readerPath;  // path as the reader's file calls take it
    uint64_t iSize = 0;
    KesZipListing* pListing = nullptr;
};
