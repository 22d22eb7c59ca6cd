// The archive reader's interface: list an archive's central directory, mark
// entries, extract the marked ones into the current directory, release the
// listing. An adapter over minizip that reads through our own file layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct KesZipArchive;  // the reader's open archive
class KesZipWrittenEntry;

// One record per entry, in directory order, then one terminator record.
struct KesZipEntry {
    const char* name;     // as stored; in the terminator: the archive path
    const char* comment;  // "" when none; in the terminator: the archive comment
    int64_t compressedSize;
    int64_t position;                                // of the entry's local header
    int64_t size;                                    // uncompressed; -1 marks the terminator
    uint32_t checksum;                               // complement of the stored CRC-32
    int16_t encrypted;                               // -1 when general-purpose flag bit 0 is set
    int16_t month, day, year, hour, minute, second;  // local time, seconds even
    int8_t readOnly, archive, system, hidden, directory;  // 0 or -1
    uint8_t level;  // 0 Stored; Deflated: 1 normal, 2 maximum, 3 fast, 4 super fast
};

// The marks live apart from the records, one per record before the terminator,
// so that clearing them all is one pass over a small array.
struct KesZipListing {
    const KesZipEntry* entries;
    int16_t* marks;  // 1 = extract, 0 = leave
    KesZipArchive* archive;
};

// Statuses: 0 success, negative failure.
enum KesZipStatus : int32_t {
    KesZipOk = 0,
    KesZipErrorArchive = -1,  // unreadable or damaged archive, or changed since listed
    KesZipErrorUnsafeName =
        -2,  // absolute, drive letter, climbs out, through a link, or not a valid name
    KesZipErrorCreate = -3,  // the file or a directory cannot be created or replaced
    KesZipErrorData = -4,    // damaged compressed data or an unsupported method
    KesZipErrorCrc = -5,     // CRC-32 mismatch
    KesZipErrorSize = -6,    // fewer bytes than declared
    KesZipErrorWrite = -7,   // writing the file failed
};

// What a status means, in a few words, for the tools' reports.
const char* KesZipStatusText(int32_t status);

// The listing, or null when the archive cannot be read; count and status may be null.
KesZipListing* ListArchive(const char* path, int32_t* count, int32_t* status);

// True when the listing was made of the archive at path (the path alone: the
// file is not looked at).
bool KesZipListingIsOf(const KesZipListing* listing, const char* path);

// True while path still names the archive of the listing as it was listed
// (the same size, creation and last-write times), so that the listing and its
// open archive may serve the next extraction.
bool KesZipListingIsCurrent(const KesZipListing* listing, const char* path);

// The number of records before the terminator.
int32_t KesZipListingCount(const KesZipListing* listing);

// The index of the first record in directory order whose meant name equals
// name with ASCII letters and separators folded (KesZipSameName); -1 when
// there is none. Not a linear scan.
int32_t KesZipFindEntry(const KesZipListing* listing, const char* name);

// What the record does not carry of the entry at index: its compression
// method, and the name it means with the flags to read that by
// (KesZipMeantName).
struct KesZipEntryFacts {
    uint16_t method;
    const char* meantName;
    uint16_t meantFlags;
};
KesZipEntryFacts KesZipFactsOf(const KesZipListing* listing, int32_t index);

// A folder's entry (its attribute, or a name ending in a separator): asked
// for as a file, the setup refuses it, since it could never be removed as one.
bool KesZipIsFolderEntry(const KesZipEntry& entry);

// The Windows-1252 name the entry at index is found and written by: its
// meant name (KesZipMeantName), from UTF-8 when so flagged. False when it
// has none (a UTF-8 name the code page cannot hold).
bool KesZipEntryAnsiName(const KesZipListing* listing, int32_t index, std::string& name);

// Extracts every marked, unencrypted entry into the current directory (with
// stripPaths, without the entry's directory part). Stops at the first failure.
int32_t ExtractMarked(KesZipListing* listing, bool stripPaths);

// ExtractMarked for a listing whose only marked record is marked (the caller
// knows, having cleared the others): no pass over every mark. With unlanded,
// a file entry is left whole and checked but without its name (see
// KesZipWriteEntry).
int32_t KesZipExtractSoleMark(KesZipListing* listing, int32_t marked, bool stripPaths,
                              KesZipWrittenEntry* unlanded = nullptr);

// The indexes of the entries the caller will extract next, in order, one
// after the other, so that their data may be decoded while earlier ones are
// written; replaces the plan before. Without a plan, the entries marked for
// one extraction are decoded ahead of their turn.
void KesZipExpectEntries(KesZipListing* listing, const int32_t* order, int32_t count);

// Takes each block of an entry's decoded data as it comes; false stops the
// read with KesZipErrorWrite.
using KesZipEntrySink = std::function<bool(const uint8_t* data, size_t size)>;

// Reads the entry at index as ExtractMarked would take it out, writing
// nothing: its name by the rules it would be written by, its data decoded
// whole (method, declared sizes, CRC-32). With sink, the data goes to it
// block by block, to be kept only once KesZipOk came back. A KesZipStatus;
// an encrypted entry, which extraction passes over, gives KesZipOk unread.
int32_t KesZipVerifyEntry(KesZipListing* listing, int32_t index,
                          const KesZipEntrySink& sink = nullptr);

void FreeListing(KesZipListing* listing);
