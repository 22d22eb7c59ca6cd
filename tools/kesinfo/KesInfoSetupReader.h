// The package's archive put through the archive reader the setup installs
// with: joined into one temporary file as the setup joins it (each disk's
// data entry read to its end in the setup's blocks), then listed, and each
// entry read as its extraction reads it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "KesInfoJoinedData.h"

class KesToolProgress;
struct KesSetupDescription;

class KesInfoSetupReader {
public:
    // Faults of the disks' data entries go to faults; Whole() says whether
    // the archive could be joined.
    KesInfoSetupReader(const std::vector<KesInfoPart>& parts, KesToolProgress& progress,
                       std::vector<std::string>& faults);
    ~KesInfoSetupReader();
    KesInfoSetupReader(const KesInfoSetupReader&) = delete;
    KesInfoSetupReader& operator=(const KesInfoSetupReader&) = delete;

    bool Whole() const { return bWhole; }

    // One fault for each entry the description names that the setup would not
    // install whole; faults of other entries (never taken out) as warnings.
    void Verify(const KesSetupDescription& description, KesToolProgress& progress,
                std::vector<std::string>& faults, std::vector<std::string>& warnings);

private:
    std::filesystem::path path;
    bool bWhole = false;
};
