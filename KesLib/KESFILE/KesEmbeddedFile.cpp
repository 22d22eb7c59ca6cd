/*
 * Presents a region appended to another file as a KesFile. The region ends in a trailer of a
 * 4-byte length and a 16-byte signature. Callers see positions relative to iRegionStart. Opening
 * for reading finds the region from the trailer; opening for writing starts it at the end of the
 * file, or over an old signature, and the last Close writes the trailer. Small reads are served
 * from a 64 KiB read-ahead buffer. iHostPosition holds the handle's position, with -1 meaning not
 * yet known; Seek only records a target, and the next read or write moves the handle there. Nested
 * Open calls are counted.
 */
#include "KesEmbeddedFile.h"

#include <algorithm>
#include <cstring>

#include "KesFileModes.h"
#include "KesKernel32.h"
#include "KesPackageFormat.h"

namespace {

constexpr uint32_t kReadAhead = 64 * 1024;

bool ReadAll(HANDLE handle, void* buffer, DWORD count) {
    DWORD got = 0;
    return ReadFile(handle, buffer, count, &got, nullptr) && got == count;
}

}  // namespace

KesEmbeddedFile::KesEmbeddedFile(const KesString& name) : KesFile(name) {}

KesEmbeddedFile::~KesEmbeddedFile() {
    CloseHandleOnly();
}

int32_t KesEmbeddedFile::Open(int32_t flags) {
    // A nested Open returns 1 without looking at flags; the first Open's flags stay in force.
    if (iOpenCount > 0) {
        ++iOpenCount;
        return 1;
    }
    iOpenFlags = flags;
    // The file must exist in both modes, also with KesOpenCreate.
    if (!RecordStat())
        return 0;
    const bool reading = (flags & KesOpenRead) != 0;
    // Looked at before a create truncates the file.
    const bool replaceSignature = !reading && !(flags & KesOpenCreate) && EndsWithSignature();
    DWORD access = 0;
    if (reading)
        access |= GENERIC_READ;
    if (flags & KesOpenWrite)
        access |= GENERIC_WRITE;
    hFile = CreateFileA(strName, access, KesShareModeFor(flags), nullptr, KesCreationFor(flags), 0,
                        nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return 0;
    const bool opened = reading ? OpenForReading() : OpenForWriting();
    if (!opened) {
        CloseHandleOnly();
        return 0;
    }
    if (!reading && replaceSignature) {
        // A trailer signature already there marks the place of the new one:
        // the package starts over it, as authoring tools expect.
        iRegionStart -= sizeof KesTrailerSignature;
        SetFilePointer(hFile, static_cast<LONG>(iRegionStart), nullptr, FILE_BEGIN);
    }
    // After an open, the handle position is unknown and the read-ahead buffer is empty.
    iHostPosition = -1;
    iReadAheadLength = 0;
    ++iOpenCount;
    return 1;
}

bool KesEmbeddedFile::OpenForReading() {
    unsigned char signature[sizeof KesTrailerSignature];
    unsigned char length[4];
    // The signature is the last 16 bytes; the length is the 4 bytes before it, KesTrailerSize from
    // the end.
    if (SetFilePointer(hFile, -static_cast<LONG>(sizeof signature), nullptr, FILE_END) ==
            INVALID_SET_FILE_POINTER ||
        !ReadAll(hFile, signature, sizeof signature) ||
        std::memcmp(signature, KesTrailerSignature, sizeof signature) != 0)
        return false;
    if (SetFilePointer(hFile, -static_cast<LONG>(KesTrailerSize), nullptr, FILE_END) ==
            INVALID_SET_FILE_POINTER ||
        !ReadAll(hFile, length, sizeof length))
        return false;
    const uint32_t regionLength = KesGetLe32(length);
    const DWORD end = SetFilePointer(hFile, 0, nullptr, FILE_END);
    // A file shorter than the trailer fails here, which keeps the subtractions below from
    // wrapping.
    if (end == INVALID_SET_FILE_POINTER || end < KesTrailerSize)
        return false;
    // A stored length beyond the file would put the region before its start.
    if (regionLength > end - KesTrailerSize)
        return false;
    // A 5000-byte file with a stored length of 1000 gives a region from 3980 to 4979, with the
    // trailer at 4980.
    iRegionStart = end - KesTrailerSize - regionLength;
    iRegionLength = regionLength;
    return SetFilePointer(hFile, static_cast<LONG>(iRegionStart), nullptr, FILE_BEGIN) !=
           INVALID_SET_FILE_POINTER;
}

bool KesEmbeddedFile::OpenForWriting() {
    const DWORD end = SetFilePointer(hFile, 0, nullptr, FILE_END);
    if (end == INVALID_SET_FILE_POINTER)
        return false;
    // Nothing of the existing file is overwritten unless Open found a
    // signature to replace.
    iRegionStart = end;
    iRegionLength = 0;
    return true;
}

bool KesEmbeddedFile::EndsWithSignature() const {
    // A separate, short-lived handle that shares reading and writing, so that the check does not
    // depend on the main handle.
    const HANDLE probe = CreateFileA(strName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return false;
    unsigned char signature[sizeof KesTrailerSignature];
    const bool found = SetFilePointer(probe, -static_cast<LONG>(sizeof signature), nullptr,
                                      FILE_END) != INVALID_SET_FILE_POINTER &&
                       ReadAll(probe, signature, sizeof signature) &&
                       std::memcmp(signature, KesTrailerSignature, sizeof signature) == 0;
    CloseHandle(probe);
    return found;
}

void KesEmbeddedFile::Close() {
    if (iOpenCount > 0)
        --iOpenCount;
    if (iOpenCount > 0)
        return;
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    // The trailer is written only in write mode, at iRegionStart + iRegionLength, whatever the
    // current position is.
    if (iOpenFlags & KesOpenWrite) {
        // The trailer goes behind the region, wherever the last write left
        // the position.
        unsigned char trailer[KesTrailerSize];
        KesPutLe32(trailer, iRegionLength);
        std::memcpy(trailer + 4, KesTrailerSignature, sizeof KesTrailerSignature);
        SetFilePointer(hFile, static_cast<LONG>(iRegionStart + iRegionLength), nullptr, FILE_BEGIN);
        DWORD written = 0;
        WriteFile(hFile, trailer, sizeof trailer, &written, nullptr);
    }
    CloseHandleOnly();
}

// Clears the cached position and the buffer, and closes the handle if it is open; calling it twice
// does nothing more.
void KesEmbeddedFile::CloseHandleOnly() {
    iHostPosition = -1;
    iReadAheadLength = 0;
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        hFile = INVALID_HANDLE_VALUE;
    }
}

// Asks the handle only when no position is cached; a failure leaves -1.
int64_t KesEmbeddedFile::Position() const {
    if (iHostPosition < 0) {
        const DWORD position = SetFilePointer(hFile, 0, nullptr, FILE_CURRENT);
        iHostPosition = position == INVALID_SET_FILE_POINTER ? -1 : static_cast<int64_t>(position);
    }
    return iHostPosition;
}

bool KesEmbeddedFile::PlaceHandle(int64_t position) {
    // The 64-bit position is split into low and high parts. A low part equal to
    // INVALID_SET_FILE_POINTER can be valid, so GetLastError tells success from failure.
    LONG high = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    return SetFilePointer(hFile, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER ||
           GetLastError() == ERROR_SUCCESS;
}

int32_t KesEmbeddedFile::Read(void* buffer, uint32_t count, uint32_t& countRead) {
    countRead = 0;
    const int64_t position = Position();
    const int64_t limit = static_cast<int64_t>(iRegionStart) + iRegionLength;
    // Nothing outside the region is ever read, before it or after it.
    if (position < static_cast<int64_t>(iRegionStart) || position >= limit)
        return 0;
    // The count is cut to the bytes left in the region: 10 bytes left and 100 asked gives 10.
    count = static_cast<uint32_t>(std::min<int64_t>(count, limit - position));
    if (count == 0)
        return 0;
    // Reads under 32 KiB go through the buffer; larger ones go straight to the handle.
    if (count < kReadAhead / 2)
        return ReadAhead(buffer, count, position, limit, countRead);
    DWORD got = 0;
    const BOOL ok = PlaceHandle(position) && ReadFile(hFile, buffer, count, &got, nullptr);
    countRead = got;
    iHostPosition = ok ? position + got : -1;
    return ok ? 1 : 0;
}

int32_t KesEmbeddedFile::ReadAhead(void* buffer, uint32_t count, int64_t position, int64_t limit,
                                   uint32_t& countRead) {
    // The buffer is refilled when the requested range is not wholly inside it. The refill starts
    // at position, so the request fits unless the file ends early.
    if (position < iReadAheadStart || position + count > iReadAheadStart + iReadAheadLength) {
        if (!pReadAhead)
            pReadAhead = std::make_unique_for_overwrite<uint8_t[]>(kReadAhead);
        // The refill is at most 64 KiB and never goes past the region's end.
        const auto want = static_cast<DWORD>(std::min<int64_t>(kReadAhead, limit - position));
        DWORD got = 0;
        // The buffer is emptied before the read, so a failed refill leaves no stale bytes.
        iReadAheadLength = 0;
        if (!PlaceHandle(position) || !ReadFile(hFile, pReadAhead.get(), want, &got, nullptr)) {
            iHostPosition = -1;
            return 0;
        }
        iReadAheadStart = position;
        iReadAheadLength = got;
    }
    // Fewer bytes than asked only where the file ends early, as a direct read gives them.
    const auto available =
        static_cast<uint32_t>(std::max<int64_t>(0, iReadAheadStart + iReadAheadLength - position));
    countRead = std::min(count, available);
    // The copy starts at the request's offset inside the buffer.
    std::memcpy(buffer, pReadAhead.get() + (position - iReadAheadStart), countRead);
    iHostPosition = position + countRead;
    return 1;
}

int32_t KesEmbeddedFile::Write(const void* buffer, uint32_t count, uint32_t& countWritten) {
    countWritten = 0;
    if (count == 0)
        return 1;
    const int64_t position = Position();
    // Positions before the region are refused, so the host file's own bytes are never written.
    if (position < static_cast<int64_t>(iRegionStart))
        return 0;
    // The write may change bytes already in the buffer, so the buffer is dropped.
    iReadAheadLength = 0;
    DWORD written = 0;
    if (!PlaceHandle(position) || !WriteFile(hFile, buffer, count, &written, nullptr)) {
        iHostPosition = -1;
        return 0;
    }
    iHostPosition = position + written;
    countWritten = written;
    if (written != count)
        return 0;
    // Rewriting bytes inside the region does not make it longer.
    const int64_t end = position + written - iRegionStart;
    iRegionLength = static_cast<uint32_t>(std::max<int64_t>(iRegionLength, end));
    return 1;
}

int32_t KesEmbeddedFile::Seek(int32_t offset, int32_t origin) {
    int64_t target = 0;
    // These three origins are taken relative to the region; KesSeekEnd counts from the region's
    // end.
    switch (origin) {
    case KesSeekStart:
        target = static_cast<int64_t>(iRegionStart) + offset;
        break;
    case KesSeekCurrent:
        target = Position() + offset;
        break;
    case KesSeekEnd:
        target = static_cast<int64_t>(iRegionStart) + iRegionLength + offset;
        break;
    default:
        // Any other origin value is passed to SetFilePointer as a move method in host-file
        // positions. The handle is first moved to the cached position, and the cache is then
        // cleared.
        if (iHostPosition >= 0)
            PlaceHandle(iHostPosition);
        iHostPosition = -1;
        return SetFilePointer(hFile, offset, nullptr, static_cast<DWORD>(origin)) !=
                       INVALID_SET_FILE_POINTER
                   ? 1
                   : 0;
    }
    // Positions before the region belong to the executable.
    if (hFile == INVALID_HANDLE_VALUE || target < static_cast<int64_t>(iRegionStart) ||
        target >= static_cast<int64_t>(INVALID_SET_FILE_POINTER))
        return 0;
    // The handle follows when it is next used.
    iHostPosition = target;
    return 1;
}

int32_t KesEmbeddedFile::GetSizeAndTime(int32_t& size, int32_t& time) {
    return StatSizeAndTime(size, time);
}

int32_t KesEmbeddedFile::Exists() {
    int32_t size = 0, time = 0;
    return GetSizeAndTime(size, time);
}

int32_t KesEmbeddedFile::Tell() {
    // Returns -1 while the file is not open; otherwise the position is counted from the region's
    // start.
    if (iOpenCount == 0)
        return -1;
    return static_cast<int32_t>(Position() - iRegionStart);
}

KesFile* KesEmbeddedFile::Clone() const {
    // The copy has the same name but starts unopened; none of the open state is carried over.
    return new KesEmbeddedFile(strName);
}
