// The listing operations over minizip. The parsed central directory of the
// last archive listed is kept, so that listing the same unchanged archive for
// every entry costs a reopen and a look at its end, not a parse of every entry.
#include "KesZipListing.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesZipCatalog.h"
#include "KesZipEntryWriter.h"
#include "KesZipFileStream.h"

struct KesZipArchive {
    unzFile zip = nullptr;
    std::shared_ptr<const KesZipCatalog> catalog;
    std::vector<int16_t> marks;
    KesZipListing listing{};

    ~KesZipArchive() {
        if (zip) unzClose(zip);
    }
};

namespace {

thread_local std::shared_ptr<const KesZipCatalog> lastCatalog;

// The last-write time, or 0 when it cannot be had (then nothing is reused).
uint64_t LastWriteOf(const char* path) {
    if (std::strpbrk(path, "*?")) return 0;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    return static_cast<uint64_t>(found.ftLastWriteTime.dwHighDateTime) << 32 | found.ftLastWriteTime.dwLowDateTime;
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
    if (!functions.zopen64_file(functions.opaque, path, ZLIB_FILEFUNC_MODE_READ)) return std::nullopt;
    const std::unique_ptr<KesZipFileStream> owner(stream);
    uint8_t end[22];
    static const uint8_t kEmpty[20] = {'P', 'K', 5, 6};
    if (stream->Size() < sizeof end || !stream->ReadAt(0, end, sizeof end) || std::memcmp(end, kEmpty, 20) != 0)
        return std::nullopt;
    const uint32_t commentLength = static_cast<uint32_t>(end[20] | end[21] << 8);
    std::string comment(commentLength, '\0');
    if (stream->Size() != sizeof end + commentLength || !stream->ReadAt(sizeof end, comment.data(), commentLength))
        return std::nullopt;
    return comment;
}

int32_t Fail(int32_t* status, int32_t code) {
    if (status) *status = code;
    return code;
}

}  // namespace

KesZipListing* ListArchive(const char* path, int32_t* count, int32_t* status) {
    if (count) *count = 0;
    if (!path) path = "";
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
    KesZipIdentity identity;
    identity.path = path;
    identity.size = opened.stream->Size();
    identity.lastWrite = LastWriteOf(path);
    identity.entryCount = global.number_entry;
    identity.directoryOffset = unzGetOffset64(opened.zip);
    identity.commentLength = static_cast<uint32_t>(global.size_comment);

    if (lastCatalog && identity.lastWrite != 0 && lastCatalog->Identity() == identity) {
        archive->catalog = lastCatalog;
    } else {
        archive->catalog = KesZipCatalog::Read(opened.zip, *opened.stream, identity);
        if (!archive->catalog) {
            Fail(status, KesZipErrorArchive);
            return nullptr;
        }
        lastCatalog = archive->catalog;
    }
    archive->marks = archive->catalog->ListedMarks();
    archive->listing = {archive->catalog->Entries(), archive->marks.data(), archive.get()};
    if (count) *count = archive->catalog->Count();
    Fail(status, KesZipOk);
    return &archive.release()->listing;
}

int32_t ListingCount(const KesZipListing* listing) { return listing->archive->catalog->Count(); }

int32_t FindEntry(const KesZipListing* listing, const char* name) {
    return listing->archive->catalog->Find(name ? name : "");
}

int32_t ExtractMarked(KesZipListing* listing, bool stripPaths) {
    const KesZipArchive& archive = *listing->archive;
    const int32_t count = archive.catalog->Count();
    for (int32_t i = 0; i < count; ++i) {
        if (!listing->marks[i] || listing->entries[i].encrypted) continue;
        const int32_t status =
            KesZipWriteEntry(archive.zip, listing->entries[i], archive.catalog->Place(i), stripPaths);
        // The archive changed under a kept listing: the next listing reads it afresh.
        if (status == KesZipErrorArchive && lastCatalog == archive.catalog) lastCatalog.reset();
        if (status != KesZipOk) return status;
    }
    return KesZipOk;
}

void FreeListing(KesZipListing* listing) {
    if (listing) delete listing->archive;
}
