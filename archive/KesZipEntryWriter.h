// Takes one entry out of an open archive into the current directory. The
// data goes to a temporary file beside the target, which replaces the target
// only after the whole entry was read and its size and CRC-32 matched.
#pragma once

#include <minizip/unzip.h>

#include "KesZipCatalog.h"
#include "KesZipListing.h"

// A KesZipStatus.
int32_t KesZipWriteEntry(unzFile zip, const KesZipEntry& entry, const KesZipEntryPlace& place, bool stripPaths);
