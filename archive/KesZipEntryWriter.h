// Takes one entry out of an open archive into the current directory. The
// data goes to an unnamed file (or, where the host cannot make one, a
// temporary file beside the target), which takes the target's place only
// after the whole entry was read and its size and CRC-32 matched.
#pragma once

#include <minizip/unzip.h>

#include <cstdint>
#include <optional>
#include <span>

#include "KesZipCatalog.h"
#include "KesZipListing.h"

class KesZipFileStream;
class KesZipWrittenEntry;

// An entry's data when it was decoded ahead and checked (see KesZipDecodeAhead).
using KesZipDecoded = std::optional<std::span<const uint8_t>>;

// A KesZipStatus. The data comes from decoded when there is some, else from
// the archive, whose data is read through stream. With unlanded, a file entry
// is written whole and checked but left without its name, in unlanded, whose
// Land names it (its paths are then full, whatever the current directory).
int32_t KesZipWriteEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                         const KesZipEntryPlace& place, bool stripPaths,
                         const KesZipDecoded& decoded = std::nullopt,
                         KesZipWrittenEntry* unlanded = nullptr);

// Reads the entry as KesZipWriteEntry would write it, writing nothing: its name
// by the same rules, its data decoded whole and checked, each block handed to
// sink when there is one. A KesZipStatus.
int32_t KesZipCheckEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                         const KesZipEntryPlace& place, const KesZipEntrySink& sink = nullptr);

// True while the directory record at the entry's remembered place is still
// the one listed; leaves zip at that entry.
bool KesZipStillListed(unzFile zip, const KesZipEntry& entry, const KesZipEntryPlace& place);
