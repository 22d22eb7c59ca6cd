#include "KesZipEntryWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesZipEntryData.h"
#include "KesZipEntryPath.h"
#include "KesZipMessagePump.h"

namespace {

constexpr uint32_t kBlockSize = 256 * 1024;
constexpr int kTemporaryNameAttempts = 64;

thread_local std::unique_ptr<uint8_t[]> block;

// Makes each missing folder of the entry's path, one level at a time; a
// KesZipStatus. A folder already there must not be a link: whatever is
// written below it would land outside the directory.
int32_t MakeFolders(const std::vector<std::string>& folders) {
    for (size_t level = 1; level <= folders.size(); ++level) {
        const std::string folder = KesZipJoin(folders, level);
        // Most entries go into a folder an earlier one made: look first.
        DWORD attributes = GetFileAttributesA(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (crt::MakeDirectory(folder.c_str()) == 0)
                continue;
            attributes = GetFileAttributesA(folder.c_str());
        }
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return KesZipErrorCreate;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return KesZipErrorUnsafeName;
    }
    return KesZipOk;
}

// Ends a claim on every way out of the entry.
class ClaimHolder {
public:
    ClaimHolder() = default;
    ~ClaimHolder() {
        if (hClaim != INVALID_HANDLE_VALUE)
            CloseHandle(hClaim);
    }
    ClaimHolder(const ClaimHolder&) = delete;
    ClaimHolder& operator=(const ClaimHolder&) = delete;

    HANDLE hClaim = INVALID_HANDLE_VALUE;
};

// The name of a temporary file in folder; another on each call.
std::string TemporaryName(const std::string& folder) {
    static unsigned counter;
    char leaf[32];
    std::snprintf(leaf, sizeof leaf, "~KSZ%04X.TMP", (counter++ + GetCurrentThreadId()) & 0xFFFF);
    return folder.empty() ? leaf : folder + '\\' + leaf;
}

bool NameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// A new, empty file beside the target with the given attributes, opened for
// writing and claimed for this process until claim lets go (a run cleaning up
// leaves it alone, also once closed); the name goes to name.
HANDLE CreateTemporaryFile(const std::string& folder, DWORD attributes, std::string& name,
                           ClaimHolder& claim) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = TemporaryName(folder);
        const HANDLE file =
            CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            claim.hClaim = KesClaimOpenFile(file);
            if (claim.hClaim != INVALID_HANDLE_VALUE)
                return file;
            // A run cleaning up took the new file for abandoned and removes it.
            CloseHandle(file);
            continue;
        }
        if (!NameTaken(GetLastError()))
            return INVALID_HANDLE_VALUE;
    }
    return INVALID_HANDLE_VALUE;
}

// Names the whole unnamed file as the target; a KesZipStatus. A file already
// there is replaced in one step by a move, from a claimed temporary name that
// goes to temporary.
int32_t NameUnnamedFile(HANDLE file, const std::string& folder, const std::string& target,
                        std::string& temporary, ClaimHolder& claim) {
    if (KesNameUnnamedFile(file, target.c_str()))
        return KesZipOk;
    if (!NameTaken(GetLastError()))
        return KesZipErrorCreate;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = TemporaryName(folder);
        if (!KesNameUnnamedFile(file, name.c_str())) {
            if (NameTaken(GetLastError()))
                continue;
            return KesZipErrorCreate;
        }
        claim.hClaim = KesClaimOpenFile(file);
        if (claim.hClaim != INVALID_HANDLE_VALUE) {
            temporary = name;
            return KesZipOk;
        }
        // A run cleaning up took it for abandoned: it is unnamed again, or
        // soon will be, and the name is left to that run.
    }
    return KesZipErrorCreate;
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

// All but read-only, which must wait until the file is in place: a
// read-only file could not be deleted when the extraction fails.
DWORD AttributesAtCreation(DWORD attributes) {
    const DWORD others = attributes & ~FILE_ATTRIBUTE_READONLY;
    return others ? others : FILE_ATTRIBUTE_NORMAL;
}

// Reads the open entry's data to its end, into file unless that is
// INVALID_HANDLE_VALUE (a check reads only for the checks the read makes);
// a KesZipStatus.
int32_t ReadThrough(KesZipEntryData& data, HANDLE file) {
    if (!block)
        block = std::make_unique_for_overwrite<uint8_t[]>(kBlockSize);
    for (;;) {
        const int64_t got = data.Read(block.get(), kBlockSize);
        if (got < 0)
            return static_cast<int32_t>(got);
        if (got == 0)
            return KesZipOk;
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

// The entry's data comes from decoded when it was decoded ahead, else from
// the archive, opened here at the entry.
int32_t WriteFileEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                       const KesZipEntryPlace& place, const KesZipEntryPath& path,
                       const KesZipDecoded& decoded) {
    const std::string folder = KesZipJoin(path.folders, path.folders.size());
    const std::string target = folder.empty() ? path.file : folder + '\\' + path.file;
    // A read-only file or a folder in the way is found when the new file is
    // moved into place: asking first would cost another look through the folder.
    KesZipEntryData data(zip, stream);
    if (!decoded) {
        if (const int32_t opened = data.Open(entry, place); opened != KesZipOk)
            return opened;
    }
    const DWORD attributes = AttributesOf(entry);
    // Written without a name where the host can, and named once whole and
    // checked; else under a claimed temporary name and moved into place.
    std::string temporary;
    ClaimHolder claim;
    HANDLE file = KesCreateUnnamedFile(folder.empty() ? "." : folder.c_str());
    const bool unnamed = file != INVALID_HANDLE_VALUE;
    if (!unnamed) {
        if (GetLastError() != ERROR_NOT_SUPPORTED)
            return KesZipErrorCreate;
        file = CreateTemporaryFile(folder, AttributesAtCreation(attributes), temporary, claim);
        if (file == INVALID_HANDLE_VALUE)
            return KesZipErrorCreate;
    }

    int32_t status = FillFile(data, file, decoded);
    if (status == KesZipOk && IsValidDate(entry) &&
        !KesSetHandleLocalTime(file, static_cast<WORD>(entry.year), static_cast<WORD>(entry.month),
                               static_cast<WORD>(entry.day), static_cast<WORD>(entry.hour),
                               static_cast<WORD>(entry.minute), static_cast<WORD>(entry.second)))
        status = KesZipErrorWrite;
    if (status == KesZipOk && unnamed)
        status = NameUnnamedFile(file, folder, target, temporary, claim);
    if (!CloseHandle(file) && status == KesZipOk)
        status = KesZipErrorWrite;
    if (status == KesZipOk && !temporary.empty() &&
        !MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        status = KesZipErrorCreate;
    if (status != KesZipOk) {
        if (!temporary.empty())
            DeleteFileA(temporary.c_str());
        return status;
    }
    // The others came with the file.
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return KesZipOk;
    return SetFileAttributesA(target.c_str(), attributes) ? KesZipOk : KesZipErrorCreate;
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
                         const KesZipDecoded& decoded) {
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(entry.name, place.flags, entry.directory != 0, stripPaths, path))
        return KesZipErrorUnsafeName;
    if (const int32_t made = MakeFolders(path.folders); made != KesZipOk)
        return made;
    if (path.file.empty())
        return KesZipOk;
    // Data decoded ahead was read after the same look at the record.
    if (!decoded && !KesZipStillListed(zip, entry, place))
        return KesZipErrorArchive;
    return WriteFileEntry(zip, stream, entry, place, path, decoded);
}

int32_t KesZipCheckEntry(unzFile zip, KesZipFileStream& stream, const KesZipEntry& entry,
                         const KesZipEntryPlace& place) {
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(entry.name, place.flags, entry.directory != 0, false, path))
        return KesZipErrorUnsafeName;
    if (path.file.empty())
        return KesZipOk;
    if (!KesZipStillListed(zip, entry, place))
        return KesZipErrorArchive;
    KesZipEntryData data(zip, stream);
    if (const int32_t opened = data.Open(entry, place); opened != KesZipOk)
        return opened;
    if (const int32_t status = ReadThrough(data, INVALID_HANDLE_VALUE); status != KesZipOk)
        return status;
    return data.Close();
}
