/*
 * Maps the file interface onto one Win32 handle with an open count. The first Open creates the
 * handle and records the flags; later Opens only raise the count, and the handle closes when Close
 * brings the count back to zero. Read, Write, Seek and Tell all use that handle, so they share one
 * file position.
 */
#include "KesWin32File.h"

#include "KesFileModes.h"
#include "KesKernel32.h"

KesWin32File::KesWin32File(const KesString& name) : KesFile(name) {}

KesWin32File::~KesWin32File() {
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
}

int32_t KesWin32File::Open(int32_t flags) {
    // A nested Open ignores its flags, so the file keeps the access it was first opened with.
    if (iOpenCount > 0) {
        ++iOpenCount;
        return 1;
    }
    // A file that must exist is looked at first; a created one keeps what
    // was recorded until GetSizeAndTime asks.
    if (!(flags & KesOpenCreate) && !RecordStat())
        return 0;
    DWORD access = 0;
    if (flags & KesOpenRead)
        access |= GENERIC_READ;
    if (flags & KesOpenWrite)
        access |= GENERIC_WRITE;
    // Share mode and creation disposition are both derived from the same flags as the access bits.
    const HANDLE handle = CreateFileA(strName, access, KesShareModeFor(flags), nullptr,
                                      KesCreationFor(flags), 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    // The handle and count change only on success, so a failed Open leaves the file closed.
    hFile = handle;
    ++iOpenCount;
    iOpenFlags = flags;
    return 1;
}

void KesWin32File::Close() {
    // Guarded so an extra Close cannot drive the count below zero.
    if (iOpenCount > 0)
        --iOpenCount;
    if (iOpenCount == 0 && hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        hFile = INVALID_HANDLE_VALUE;
    }
}

int32_t KesWin32File::Read(void* buffer, uint32_t count, uint32_t& countRead) {
    DWORD got = 0;
    const BOOL ok = ReadFile(hFile, buffer, count, &got, nullptr);
    // countRead is set even when ReadFile fails; at end of file a read succeeds with 0 bytes.
    countRead = got;
    return ok;
}

int32_t KesWin32File::Write(const void* buffer, uint32_t count, uint32_t& countWritten) {
    countWritten = 0;
    if (count == 0)
        return 1;
    DWORD written = 0;
    if (!WriteFile(hFile, buffer, count, &written, nullptr))
        return 0;
    countWritten = written;
    // A partial write counts as failure, but countWritten still reports what went out: asking for
    // 10 and writing 6 returns 0 with countWritten 6.
    return written == count ? 1 : 0;
}

int32_t KesWin32File::Seek(int32_t offset, int32_t origin) {
    // The origins share their numbers with the system's move methods; any
    // other value is passed on and refused there.
    return SetFilePointer(hFile, offset, nullptr, static_cast<DWORD>(origin)) !=
                   INVALID_SET_FILE_POINTER
               ? 1
               : 0;
}

int32_t KesWin32File::GetSizeAndTime(int32_t& size, int32_t& time) {
    return StatSizeAndTime(size, time);
}

int32_t KesWin32File::Exists() {
    int32_t size = 0, time = 0;
    return GetSizeAndTime(size, time);
}

int32_t KesWin32File::Tell() {
    // -1 marks a closed file; otherwise the position comes from a zero-length move from the
    // current position.
    if (iOpenCount == 0)
        return -1;
    return static_cast<int32_t>(SetFilePointer(hFile, 0, nullptr, FILE_CURRENT));
}

KesFile* KesWin32File::Clone() const {
    // The clone gets only the name: it starts closed, with its own handle and open count.
    return new KesWin32File(strName);
}
