#include "KesZipEntryWriter.h"

#include <cstring>
#include <memory>
#include <string>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesZipEntryData.h"
#include "KesZipEntryPath.h"
#include "KesZipMessagePump.h"
#include "KesZipWrittenEntry.h"

namespace {

constexpr uint32_t kBlockSize = 256 * 1024;

thread_local std::unique_ptr<uint8_t[]> block;

// Makes each missing folder of the entry's path, one level at a time, noting
// in made those it made; a KesZipStatus. A folder already there must not be
// a link: whatever is written below it would land outside the directory.
int32_t MakeFolders(const std::vector<std::string>& folders, std::vector<std::string>& made) {
    for (size_t level = 1; level <= folders.size(); ++level) {
        const std::string folder = KesZipJoin(folders, level);
        // Most entries go into a folder an earlier one made: look first.
        DWORD attributes = GetFileAttributesA(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (crt::MakeDirectory(folder.c_str()) == 0) {
                made.push_back(folder);
                continue;
            }
            attributes = GetFileAttributesA(folder.c_str());
        }
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return KesZipErrorCreate;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return KesZipErrorUnsafeName;
    }
    return KesZipOk;
}

// An entry that failed leaves none of the folders it made (the deepest goes
// first; one that another run has put something in since stays).
void RemoveMadeFolders(const std::vector<std::string>& made) {
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        RemoveDirectoryA(folder->c_str());
}

bool IsValidDate(const KesZipEntry& entry) {
    return entry.month >= 1 && entry.month <= 12 && entry.day >= 1 && entry.day <= 31 &&
           entry.hour < 24 && entry.minute < 60 && entry.second < 60;
}

DWORD AttributesOf(const KesZipEntry& entry) {
    DWORD attributes = 0;
    if (entry.readOnly)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (entry.hidden)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (entry.system)
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    if (entry.archive)
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Reads the open entry's data to its end, into file unless that is
// INVALID_HANDLE_VALUE (a check reads only for the checks the read makes),
// and to sink when there is one; a KesZipStatus.
int32_t ReadThrough(KesZipEntryData& data, HANDLE file, const KesZipEntrySink& sink = nullptr) {
    if (!block)
        block = std::make_unique_for_overwrite<uint8_t[]>(kBlockSize);
    for (;;) {
        const int64_t got = data.Read(block.get(), kBlockSize);
        if (got < 0)
            return static_cast<int32_t>(got);
        if (got == 0)
            return KesZipOk;
        if (sink && !sink(block.get(), static_cast<size_t>(got)))
            return KesZipErrorWrite;
        if (file == INVALID_HANDLE_VALUE)
            continue;
        DWORD written = 0;
        if (!WriteFile(file, block.get(), static_cast<DWORD>(got), &written, nullptr) ||
            written != static_cast<DWORD>(got))
            return KesZipErrorWrite;
        KesZipLetMessagesThrough();
    }
}

// Fills file with the entry's data: decoded ahead, or read from the archive
// at the open entry, which is closed here; a KesZipStatus.
int32_t FillFile(KesZipEntryData& data, HANDLE file, const KesZipDecoded& decoded) {
    if (decoded) {
        DWORD written = 0;
        const auto length = static_cast<DWORD>(decoded->size());
        const bool complete =
            WriteFile(file, decoded->data(), length, &written, nullptr) && written == length;
        KesZipLetMessagesThrough();
        return complete ? KesZipOk : KesZipErrorWrite;
    }
    const int32_t status = ReadThrough(data, file);
    const int32_t closed = data.Close();
    return status != KesZipOk ? status : closed;
}

// A name below base, which is empty for the current directory.
std::string Below(const std::string& base, const std::string& name) {
    if (base.empty() || name.empty())
        return base.empty() ? name : base;
    return base.back() == '\\' ? base + name : base + '\\' + name;
}

// The current directory, for an entry that is landed later.
std::string CurrentDirectory() {
    char current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    return length > 0 && length < sizeof current ? std::string(current, length) : std::string();
}

// Writes the entry's data, from decoded when it was decoded ahead, else from
// the archive, opened here at the entry, into a new file for the target below
// base, which goes to written once whole and dated; a KesZipStatus.
int32_t WriteFileEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                       const KesZipEntryPlace& place, const KesZipEntryPath& path,
                       const KesZipDecoded& decoded, const std::string& base,
                       KesZipWrittenEntry& written) {
    const std::string folder = Below(base, KesZipJoin(path.folders, path.folders.size()));
    // A read-only file or a folder in the way is found when the new file is
    // moved into place: asking first would cost another look through the folder.
    KesZipEntryData data(zip, stream);
    if (!decoded) {
        if (const int32_t opened = data.Open(entry, place); opened != KesZipOk)
            return opened;
    }
    KesZipWrittenEntry file(folder, Below(folder, path.file), AttributesOf(entry), entry.size);
    if (const int32_t created = file.Create(); created != KesZipOk)
        return created;
    const int32_t status = FillFile(data, file.Handle(), decoded);
    if (status != KesZipOk)
        return status;
    if (IsValidDate(entry) &&
        !KesSetHandleLocalTime(file.Handle(), static_cast<WORD>(entry.year),
                               static_cast<WORD>(entry.month), static_cast<WORD>(entry.day),
                               static_cast<WORD>(entry.hour), static_cast<WORD>(entry.minute),
                               static_cast<WORD>(entry.second)))
        return KesZipErrorWrite;
    written = std::move(file);
    return KesZipOk;
}

}  // namespace

bool KesZipStillListed(unzFile zip, const KesZipEntry& entry, const KesZipEntryPlace& place) {
    unz64_file_pos position = place.position;
    unz_file_info64 info{};
    char name[0x10000];
    return unzGoToFilePos64(zip, &position) == UNZ_OK &&
           unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) ==
               UNZ_OK &&
           std::strcmp(name, entry.name) == 0 && info.crc == place.crc &&
           info.uncompressed_size == static_cast<uint64_t>(entry.size) &&
           info.compressed_size == static_cast<uint64_t>(entry.compressedSize) &&
           info.flag == place.flags;
}

int32_t KesZipWriteEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                         const KesZipEntryPlace& place, bool stripPaths,
                         const KesZipDecoded& decoded, KesZipWrittenEntry* unlanded) {
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(place.meantName, place.meantFlags, entry.directory != 0, stripPaths,
                                path))
        return KesZipErrorUnsafeName;
    std::vector<std::string> madeFolders;
    if (const int32_t made = MakeFolders(path.folders, madeFolders); made != KesZipOk) {
        RemoveMadeFolders(madeFolders);
        return made;
    }
    if (path.file.empty())
        return KesZipOk;
    // Data decoded ahead was read after the same look at the record.
    int32_t status =
        decoded || KesZipStillListed(zip, entry, place) ? KesZipOk : KesZipErrorArchive;
    KesZipWrittenEntry written;
    if (status == KesZipOk)
        status = WriteFileEntry(zip, stream, entry, place, path, decoded,
                                unlanded ? CurrentDirectory() : std::string(), written);
    if (status == KesZipOk && !unlanded)
        status = written.Land();
    if (status != KesZipOk) {
        written = KesZipWrittenEntry();  // its file goes before its folders
        RemoveMadeFolders(madeFolders);
        return status;
    }
    if (!unlanded)
        return KesZipOk;
    *unlanded = std::move(written);
    return KesZipOk;
}

int32_t KesZipCheckEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                         const KesZipEntryPlace& place, const KesZipEntrySink& sink) {
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(place.meantName, place.meantFlags, entry.directory != 0, false,
                                path))
        return KesZipErrorUnsafeName;
    if (path.file.empty())
        return KesZipOk;
    if (!KesZipStillListed(zip, entry, place))
        return KesZipErrorArchive;
    KesZipEntryData data(zip, stream);
    if (const int32_t opened = data.Open(entry, place); opened != KesZipOk)
        return opened;
    if (const int32_t status = ReadThrough(data, INVALID_HANDLE_VALUE, sink); status != KesZipOk)
        return status;
    return data.Close();
}
