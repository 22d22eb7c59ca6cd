// Takes one entry out of an open archive into the current directory. The
// data goes to a temporary file beside the target, which replaces the target
// only after the whole entry was read and its size and CRC-32 matched.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <span>

#include "KesZipCatalog.h"
#include "KesZipListing.h"

// A KesZipStatus. The data comes from decoded when the entry was decoded
// ahead and checked (see KesZipEntryAhead), else from the archive.
int32_t KesZipWriteEntry(unzFile zip, const KesZipEntry& entry, const KesZipEntryPlace& place, bool stripPaths,
                         const std::span<const uint8_t>* decoded = nullptr);

// True while the directory record at the entry's remembered place is still
// the one listed; leaves zip at that entry.
bool KesZipStillListed(unzFile zip, const KesZipEntry& entry, const KesZipEntryPlace& place);
