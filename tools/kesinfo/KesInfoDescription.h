// The setup description (entry 1), read as the setup program reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KesFolderFile;

struct KesInfoFile {
    std::string name;  // Windows-1252, as stored
    uint32_t destination = 0;
    uint32_t role = 0;
};

struct KesInfoDescription {
    int32_t diskCount = 0;
    std::string productName, destination, reserved;
    int32_t reserved1 = 0, reserved2 = 0;
    uint32_t fileCount = 0;
    std::vector<KesInfoFile> files;  // in stored order

    // The last file whose role is 1 or 2, as the setup picks it.
    std::string MainFile() const;
    bool IsAnimation() const;
};

// std::runtime_error naming what could not be read.
KesInfoDescription KesInfoReadDescription(KesFolderFile& container);

// The names the kespack manifest uses; other values as numbers.
std::string KesInfoDestinationName(uint32_t destination);
std::string KesInfoRoleName(uint32_t role);
