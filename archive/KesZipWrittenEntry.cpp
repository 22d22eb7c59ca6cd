#include "KesZipWrittenEntry.h"

#include <cstdio>
#include <utility>

#include "KesKernel32.h"
#include "KesZipListing.h"

namespace {

constexpr int kTemporaryNameAttempts = 64;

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

// All but read-only, which must wait until the file is in place: a
// read-only file could not be deleted when the extraction fails.
DWORD AttributesAtCreation(DWORD attributes) {
    const DWORD others = attributes & ~FILE_ATTRIBUTE_READONLY;
    return others ? others : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace

KesZipWrittenEntry::KesZipWrittenEntry(std::string folderName, std::string targetName,
                                       DWORD entryAttributes, int64_t entrySize)
    : folder(std::move(folderName)),
      target(std::move(targetName)),
      attributes(entryAttributes),
      size(entrySize) {}

KesZipWrittenEntry::~KesZipWrittenEntry() {
    Discard();
}

KesZipWrittenEntry::KesZipWrittenEntry(KesZipWrittenEntry&& other) noexcept {
    *this = std::move(other);
}

KesZipWrittenEntry& KesZipWrittenEntry::operator=(KesZipWrittenEntry&& other) noexcept {
    if (this != &other) {
        Discard();
        folder = std::move(other.folder);
        target = std::move(other.target);
        temporary = std::exchange(other.temporary, {});
        attributes = other.attributes;
        size = other.size;
        file = std::exchange(other.file, INVALID_HANDLE_VALUE);
        claim = std::exchange(other.claim, INVALID_HANDLE_VALUE);
        unnamed = other.unnamed;
    }
    return *this;
}

void KesZipWrittenEntry::Discard() {
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE));
    if (!temporary.empty())
        DeleteFileA(std::exchange(temporary, {}).c_str());
    // The claim goes last: until the file is gone, a run cleaning up leaves it alone.
    if (claim != INVALID_HANDLE_VALUE)
        CloseHandle(std::exchange(claim, INVALID_HANDLE_VALUE));
}

int32_t KesZipWrittenEntry::Create() {
    // Written without a name where the host can, and named once whole and
    // checked; else under a claimed temporary name and moved into place.
    file = KesCreateUnnamedFile(folder.empty() ? "." : folder.c_str());
    unnamed = file != INVALID_HANDLE_VALUE;
    if (unnamed)
        return KesZipOk;
    if (GetLastError() != ERROR_NOT_SUPPORTED)
        return KesZipErrorCreate;
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = TemporaryName(folder);
        file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           AttributesAtCreation(attributes), nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (!NameTaken(GetLastError()))
                return KesZipErrorCreate;
            continue;
        }
        temporary = name;
        claim = KesClaimOpenFile(file);
        if (claim != INVALID_HANDLE_VALUE)
            return KesZipOk;
        // A run cleaning up took the new file for abandoned and removes it.
        CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE));
        temporary.clear();
    }
    return KesZipErrorCreate;
}

int32_t KesZipWrittenEntry::NameUnnamed() {
    if (KesNameUnnamedFile(file, target.c_str()))
        return KesZipOk;
    if (!NameTaken(GetLastError()))
        return KesZipErrorCreate;
    // A file already there is replaced in one step by a move, from a claimed
    // temporary name.
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string name = TemporaryName(folder);
        if (!KesNameUnnamedFile(file, name.c_str())) {
            if (NameTaken(GetLastError()))
                continue;
            return KesZipErrorCreate;
        }
        claim = KesClaimOpenFile(file);
        if (claim != INVALID_HANDLE_VALUE) {
            temporary = name;
            return KesZipOk;
        }
        // A run cleaning up took it for abandoned: it is unnamed again, or
        // soon will be, and the name is left to that run.
    }
    return KesZipErrorCreate;
}

int32_t KesZipWrittenEntry::Land() {
    if (file == INVALID_HANDLE_VALUE)
        return KesZipOk;
    int32_t status = unnamed ? NameUnnamed() : KesZipOk;
    if (!CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE)) && status == KesZipOk)
        status = KesZipErrorWrite;
    if (status == KesZipOk && !temporary.empty() &&
        !MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        status = KesZipErrorCreate;
    if (status != KesZipOk) {
        Discard();
        return status;
    }
    temporary.clear();
    Discard();  // lets the claim go
    // The others came with the file.
    if (!(attributes & FILE_ATTRIBUTE_READONLY))
        return KesZipOk;
    return SetFileAttributesA(target.c_str(), attributes) ? KesZipOk : KesZipErrorCreate;
}
