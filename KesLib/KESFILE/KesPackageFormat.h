// Constants of the package formats: the trailer behind an appended package and
// the compiled folder file container. Integers are stored little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// {ED723A80-BFF3-11D2-808B-000000000000} in its in-memory layout.
constexpr unsigned char KesTrailerSignature[16] = {0x80, 0x3A, 0x72, 0xED, 0xF3, 0xBF, 0xD2, 0x11,
                                                   0x80, 0x8B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr uint32_t KesTrailerSize = 20;

// {CC61D9D0-F52F-4FD8-90A6-78A813FF9E07}
constexpr unsigned char KesContainerSignatureUncompressed[16] = {
    0xD0, 0xD9, 0x61, 0xCC, 0x2F, 0xF5, 0xD8, 0x4F, 0x90, 0xA6, 0x78, 0xA8, 0x13, 0xFF, 0x9E, 0x07};
// {2C97E018-26C6-4F4A-B884-56D19C68D2E3}
constexpr unsigned char KesContainerSignatureCompressed[16] = {
    0x18, 0xE0, 0x97, 0x2C, 0xC6, 0x26, 0x4A, 0x4F, 0xB8, 0x84, 0x56, 0xD1, 0x9C, 0x68, 0xD2, 0xE3};

// "INST" as a little-endian value: the type code of install packages.
constexpr uint32_t KesInstallPackageType = 0x54534E49;

// The entries of an install package: the setup description (on the first
// disk only) and the disk's part of the data archive.
constexpr uint32_t KesDescriptionEntry = 1;
constexpr uint32_t KesDataEntry = 2;

// An entry's key: its index as 4 little-endian bytes, whatever the host.
using KesEntryKey = std::array<unsigned char, 4>;
constexpr KesEntryKey KesPackageEntryKey(uint32_t index) {
    return {static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
            static_cast<unsigned char>(index >> 16), static_cast<unsigned char>(index >> 24)};
}

// Offsets of the container header.
constexpr uint32_t KesContainerTypeOffset = 16;
constexpr uint32_t KesContainerHeaderValueOffset = 20;
constexpr uint32_t KesContainerSlotCountOffset = 24;
constexpr uint32_t KesContainerTableOffset = 28;
constexpr uint32_t KesEmptySlot = 0xFFFFFFFF;

// Folder item header bits.
constexpr uint32_t KesItemData = 0x80000000;
constexpr uint32_t KesItemUnkeyed = 0x40000000;
constexpr uint32_t KesItemLengthMask = 0x3FFFFFFF;

inline uint32_t KesGetLe32(const void* bytes) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

inline void KesPutLe32(void* bytes, uint32_t value) {
    auto* b = static_cast<unsigned char*>(bytes);
    b[0] = static_cast<unsigned char>(value);
    b[1] = static_cast<unsigned char>(value >> 8);
    b[2] = static_cast<unsigned char>(value >> 16);
    b[3] = static_cast<unsigned char>(value >> 24);
}
