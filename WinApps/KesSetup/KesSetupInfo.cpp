/*
 * Reads the setup description's header from a package folder in a fixed order: disk count, product
 * name, two reserved integers, destination, a reserved string, then the file count.
 */
#include "KesSetupInfo.h"

#include "KesFolderFile.h"

namespace {

// Package integers are little-endian whatever the host.
uint32_t ReadUint32(KesFolderFile& folder) {
    uint8_t bytes[4];
    folder.ReadExact(bytes, 4);
    // Low byte first: bytes 01 02 00 00 give 0x0201, which is 513.
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

}  // namespace

void KesSetupInfo::Load(KesFolderFile& folder) {
    // Counts of 2^31 and above turn negative here, and Install refuses them.
    iDiskCount = static_cast<int32_t>(ReadUint32(folder));
    folder.ReadString(strProductName);
    iReserved1 = static_cast<int32_t>(ReadUint32(folder));
    iReserved2 = static_cast<int32_t>(ReadUint32(folder));
    folder.ReadString(strDestination);
    folder.ReadString(strReserved);
    iFileCount = ReadUint32(folder);
}
