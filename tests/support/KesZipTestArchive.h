// Writes ZIP archives for the tests, including ones no zip tool would make:
// wrong checksums, short data, hostile names, encrypted flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct KesZipTestEntry {
    std::string name{};
    std::string data{};
    bool deflate = true;
    uint16_t method = 0;  // when nonzero, stored in place of 0 or 8
    uint16_t flags = 0;
    uint32_t externalAttributes = 0x20;  // archive
    uint32_t dosDateTime = 0x52AE5167;   // 2021-05-14 10:11:14
    std::string comment{};
    std::optional<uint32_t> crc{};           // in place of the real CRC-32
    std::optional<uint32_t> declaredSize{};  // in place of the real size
    std::optional<std::string> rawData{};    // in place of the compressed data
    std::string localExtra{};                // an extra field in the local header only
    std::optional<uint32_t> localCrc{};      // in the local header, in place of the CRC-32
    // The directory record points at the local record of this earlier
    // entry, and the entry has none of its own.
    std::optional<size_t> localOf{};
};

// Raw deflate data of data, as an entry holds it.
std::string KesZipDeflate(const std::string& data);

std::string KesBuildZip(const std::vector<KesZipTestEntry>& entries,
                        const std::string& comment = "");
