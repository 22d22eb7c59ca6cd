// The listing operations over minizip. The parsed central directory of the
// last archive listed is kept, so that listing the same unchanged archive for
// every entry costs a reopen and a look at its end, not a parse of every entry.
#include "KesZipListing.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "KesKernel32.h"
#include "KesZipCatalog.h"
#include "KesZipDecodeAhead.h"
#include "KesZipEntryPath.h"
#include "KesZipEntryWriter.h"
#include "KesZipFileStream.h"

struct KesZipArchive {
    unzFile zip = nullptr;
    KesZipFileStream* stream = nullptr;  // owned by zip
    std::shared_ptr<const KesZipCatalog> catalog;
    std::vector<int16_t> marks;
    KesZipListing listing{};
    std::optional<WIN32_FILE_ATTRIBUTE_DATA> listed;  // the file as it was when listed
    std::unique_ptr<KesZipDecodeAhead> ahead;         // started by the first plan
    bool callerPlanned = false;                       // see KesZipExpectEntries

    ~KesZipArchive() {
        if (zip)
            unzClose(zip);
    }
};

namespace {

// The first set mark from index from on, or count. Usually one mark among
// thousands: blocks of marks are tested at once, in a loop without an early
// exit so that the compiler can widen it.
int32_t NextMark(const int16_t* marks, int32_t from, int32_t count) {
    constexpr int32_t kBlock = 64;
    while (count - from >= kBlock) {
        int16_t any = 0;
        for (int32_t k = 0; k < kBlock; ++k)
            any |= marks[from + k];
        if (any != 0)
            break;
        from += kBlock;
    }
    while (from < count && marks[from] == 0)
        ++from;
    return from;
}

// Decodes the entries of order ahead of their turn; encrypted ones, passed
// over without a look, are left out.
void PlanAhead(KesZipArchive& archive, const int32_t* order, int32_t count) {
    std::vector<int32_t> plan;
    plan.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = order[k];
        if (index >= 0 && index < archive.catalog->Count() &&
            !archive.catalog->Entries()[index].encrypted)
            plan.push_back(index);
    }
    if (!archive.ahead) {
        try {
            archive.ahead = std::make_unique<KesZipDecodeAhead>(archive.catalog);
        } catch (const std::system_error&) {
            return;  // no thread to be had: every entry is read in its turn
        }
    }
    archive.ahead->Plan(std::move(plan));
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> FileDataOf(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return std::nullopt;
    return data;
}

uint64_t Ticks(const FILETIME& time) {
    return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

bool SameFile(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           Ticks(a.ftCreationTime) == Ticks(b.ftCreationTime) &&
           Ticks(a.ftLastWriteTime) == Ticks(b.ftLastWriteTime);
}

struct OpenedArchive {
    unzFile zip = nullptr;
    KesZipFileStream* stream = nullptr;  // owned by zip
};

OpenedArchive OpenArchive(const char* path) {
    OpenedArchive opened;
    zlib_filefunc64_def functions = KesZipFileStream::Functions(&opened.stream);
    opened.zip = unzOpen2_64(path, &functions);
    return opened;
}

// minizip takes an end record at the very start of the file for "not found",
// so an archive without entries is recognised here: its comment, or none when
// the file is not exactly one empty end record and its comment.
std::optional<std::string> EmptyArchiveComment(const char* path) {
    KesZipFileStream* stream = nullptr;
    zlib_filefunc64_def functions = KesZipFileStream::Functions(&stream);
    if (!functions.zopen64_file(functions.opaque, path, ZLIB_FILEFUNC_MODE_READ))
        return std::nullopt;
    const std::unique_ptr<KesZipFileStream> owner(stream);
    uint8_t end[22];
    static const uint8_t kEmpty[20] = {'P', 'K', 5, 6};
    if (stream->Size() < sizeof end || !stream->ReadAt(0, end, sizeof end) ||
        std::memcmp(end, kEmpty, 20) != 0)
        return std::nullopt;
    const uint32_t commentLength = static_cast<uint32_t>(end[20] | end[21] << 8);
    std::string comment(commentLength, '\0');
    if (stream->Size() != sizeof end + commentLength ||
        !stream->ReadAt(sizeof end, comment.data(), commentLength))
        return std::nullopt;
    return comment;
}

int32_t Fail(int32_t* status, int32_t code) {
    if (status)
        *status = code;
    return code;
}

}  // namespace

KesZipListing* ListArchive(const char* path, int32_t* count, int32_t* status) {
    if (count)
        *count = 0;
    if (!path)
        path = "";
    // Taken before the open: a file replaced in between is then seen as changed.
    const std::optional<WIN32_FILE_ATTRIBUTE_DATA> listed = FileDataOf(path);
    const OpenedArchive opened = OpenArchive(path);
    auto archive = std::make_unique<KesZipArchive>();
    archive->zip = opened.zip;
    const auto emptyComment = opened.zip ? std::nullopt : EmptyArchiveComment(path);
    if (emptyComment) {
        archive->catalog = KesZipCatalog::Empty(path, emptyComment->c_str());
        archive->listing = {archive->catalog->Entries(), archive->marks.data(), archive.get()};
        Fail(status, KesZipOk);
        return &archive.release()->listing;
    }
    if (!opened.zip) {
        Fail(status, KesZipErrorArchive);
        return nullptr;
    }

    unz_global_info64 global{};
    if (unzGetGlobalInfo64(opened.zip, &global) != UNZ_OK) {
        Fail(status, KesZipErrorArchive);
        return nullptr;
    }
    archive->listed = listed;
    archive->stream = opened.stream;
    KesZipIdentity identity;
    identity.path = path;
    identity.size = opened.stream->Size();
    identity.entryCount = global.number_entry;
    identity.directoryOffset = unzGetOffset64(opened.zip);
    identity.commentLength = static_cast<uint32_t>(global.size_comment);

    archive->catalog = KesZipCatalog::Read(opened.zip, *opened.stream, identity);
    if (!archive->catalog) {
        Fail(status, KesZipErrorArchive);
        return nullptr;
    }
    // Every extraction looks at its entry's record in the directory again.
    opened.stream->KeepRegion(identity.directoryOffset, identity.size);
    archive->marks = archive->catalog->ListedMarks();
    archive->listing = {archive->catalog->Entries(), archive->marks.data(), archive.get()};
    if (count)
        *count = archive->catalog->Count();
    Fail(status, KesZipOk);
    return &archive.release()->listing;
}

bool KesZipListingIsOf(const KesZipListing* listing, const char* path) {
    const KesZipArchive& archive = *listing->archive;
    return archive.zip && archive.listed && path && archive.catalog->Identity().path == path;
}

bool KesZipListingIsCurrent(const KesZipListing* listing, const char* path) {
    if (!KesZipListingIsOf(listing, path))
        return false;
    const std::optional<WIN32_FILE_ATTRIBUTE_DATA> now = FileDataOf(path);
    return now && SameFile(*now, *listing->archive->listed);
}

int32_t KesZipListingCount(const KesZipListing* listing) {
    return listing->archive->catalog->Count();
}

int32_t KesZipFindEntry(const KesZipListing* listing, const char* name) {
    return listing->archive->catalog->Find(name ? name : "");
}

namespace {

// Extracts the record at index unless it is encrypted; a KesZipStatus.
int32_t ExtractRecord(KesZipListing* listing, int32_t index, bool stripPaths,
                      KesZipWrittenEntry* unlanded = nullptr) {
    if (listing->entries[index].encrypted)
        return KesZipOk;
    KesZipArchive& archive = *listing->archive;
    const auto decoded = archive.ahead ? archive.ahead->Take(index) : std::nullopt;
    return KesZipWriteEntry(archive.zip, *archive.stream, listing->entries[index],
                            archive.catalog->Place(index), stripPaths, decoded, unlanded);
}

}  // namespace

int32_t ExtractMarked(KesZipListing* listing, bool stripPaths) {
    KesZipArchive& archive = *listing->archive;
    const int32_t count = archive.catalog->Count();
    const int16_t* const marks = listing->marks;
    const int32_t first = NextMark(marks, 0, count);
    if (!archive.callerPlanned && first < count && NextMark(marks, first + 1, count) < count) {
        // Without the caller's plan, entries marked together are decoded ahead.
        std::vector<int32_t> marked;
        for (int32_t i = first; i < count; i = NextMark(marks, i + 1, count))
            marked.push_back(i);
        PlanAhead(archive, marked.data(), static_cast<int32_t>(marked.size()));
    }
    for (int32_t i = first; i < count; i = NextMark(marks, i + 1, count)) {
        if (const int32_t status = ExtractRecord(listing, i, stripPaths); status != KesZipOk)
            return status;
    }
    return KesZipOk;
}

int32_t KesZipExtractSoleMark(KesZipListing* listing, int32_t marked, bool stripPaths,
                              KesZipWrittenEntry* unlanded) {
    return ExtractRecord(listing, marked, stripPaths, unlanded);
}

void KesZipExpectEntries(KesZipListing* listing, const int32_t* order, int32_t count) {
    listing->archive->callerPlanned = true;
    PlanAhead(*listing->archive, order, count);
}

const char* KesZipStatusText(int32_t status) {
    switch (status) {
    case KesZipOk:
        return "sound";
    case KesZipErrorArchive:
        return "the archive is damaged there";
    case KesZipErrorUnsafeName:
        return "not a name the setup writes (absolute, a drive letter, climbing out, or a "
               "name Windows cannot hold)";
    case KesZipErrorCreate:
        return "the file cannot be created";
    case KesZipErrorData:
        return "its data is damaged, of another method, or not its declared size";
    case KesZipErrorCrc:
        return "its CRC-32 does not match";
    case KesZipErrorSize:
        return "its data ends before its declared size";
    case KesZipErrorWrite:
        return "the file cannot be written";
    default:
        return "unknown failure";
    }
}

int32_t KesZipVerifyEntry(KesZipListing* listing, int32_t index, const KesZipEntrySink& sink) {
    KesZipArchive& archive = *listing->archive;
    if (index < 0 || index >= archive.catalog->Count())
        return KesZipErrorArchive;
    if (listing->entries[index].encrypted)
        return KesZipOk;
    return KesZipCheckEntry(archive.zip, *archive.stream, listing->entries[index],
                            archive.catalog->Place(index), sink);
}

KesZipEntryFacts KesZipFactsOf(const KesZipListing* listing, int32_t index) {
    const KesZipEntryPlace& place = listing->archive->catalog->Place(index);
    return {place.method, place.meantName, place.meantFlags};
}

bool KesZipIsFolderEntry(const KesZipEntry& entry) {
    const size_t length = std::strlen(entry.name);
    return entry.directory || (length > 0 && std::strchr("\\/", entry.name[length - 1]));
}

bool KesZipEntryAnsiName(const KesZipListing* listing, int32_t index, std::string& name) {
    const KesZipArchive& archive = *listing->archive;
    if (index < 0 || index >= archive.catalog->Count())
        return false;
    const KesZipEntryPlace& place = archive.catalog->Place(index);
    return KesZipAnsiName(place.meantName, place.meantFlags, name);
}

void FreeListing(KesZipListing* listing) {
    if (listing)
        delete listing->archive;
}
