/*
 * Adapts a read-only Win32 file handle to minizip's 64-bit file function table: OpenFile creates
 * the stream and also hands it back through opaque, and the other callbacks forward to Read, Tell,
 * Seek, delete and Failed. A read is served first from the region window set by KeepRegion, else
 * from the read-ahead buffer that Fill reloads, and both reach the file only through ReadHost.
 * Seek only moves position, so no host call happens until the next read. A destroyed stream leaves
 * its buffer in a thread-local spare for the next stream on that thread.
 */
#include "KesZipFileStream.h"

#include <algorithm>
#include <cstring>

#include "KesKernel32.h"

namespace {

// After a jump the read-ahead restarts here; in-order reading doubles it up to kMaxReadAhead: 16,
// 32, 64, 128, 256 KiB.
constexpr uint32_t kMinReadAhead = 8 * 1024;
// The end record with its comment lies within the last 64 KiB and 22 bytes.
constexpr uint32_t kBackWindow = 72 * 1024;

// One buffer outlives its stream, so that listing an archive again and again
// does not map and unmap 256 KiB each time.
thread_local std::unique_ptr<uint8_t[]> spareBuffer;

KesZipFileStream* StreamOf(voidpf stream) {
    return static_cast<KesZipFileStream*>(stream);
}

// opaque must point to a KesZipFileStream* (as Functions sets it); it receives the stream, or null
// when the open fails.
voidpf OpenFile(voidpf opaque, const void* path, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    KesZipFileStream* stream = KesZipFileStream::Open(static_cast<const char*>(path));
    *static_cast<KesZipFileStream**>(opaque) = stream;
    return stream;
}

uLong ReadFileFunc(voidpf, voidpf stream, void* buf, uLong size) {
    // The size is capped at 32 bits, so a larger request comes back as a short read.
    return StreamOf(stream)->Read(buf, static_cast<uint32_t>(std::min<uLong>(size, 0xFFFFFFFFu)));
}

// Writes are refused by reporting zero bytes written.
uLong WriteFileFunc(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T TellFunc(voidpf, voidpf stream) {
    return StreamOf(stream)->Tell();
}

// Seek takes the Win32 origins, so minizip's are mapped; minizip expects 0 on success.
long SeekFunc(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    int whence;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        whence = FILE_BEGIN;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        whence = FILE_CURRENT;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        whence = FILE_END;
        break;
    default:
        return -1;
    }
    return StreamOf(stream)->Seek(static_cast<int64_t>(offset), whence) ? 0 : -1;
}

// Deleting closes the handle and may park the buffer as the thread's spare.
int CloseFunc(voidpf, voidpf stream) {
    delete StreamOf(stream);
    return 0;
}

// failed is set by any failed host read and never cleared.
int ErrorFunc(voidpf, voidpf stream) {
    return StreamOf(stream)->Failed() ? 1 : 0;
}

}  // namespace

// INVALID_SET_FILE_POINTER is also a valid low word, so only GetLastError tells an error apart; a
// negative high word is refused.
KesZipFileStream* KesZipFileStream::Open(const char* path) {
    const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    LONG high = 0;
    const DWORD low = SetFilePointer(handle, 0, &high, FILE_END);
    if ((low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) || high < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    return new KesZipFileStream(handle, static_cast<uint64_t>(high) << 32 | low);
}

// bufferLength starts at 0, so the first Read always goes through Fill.
KesZipFileStream::KesZipFileStream(HANDLE file, uint64_t fileSize)
    : handle(file),
      size(fileSize),
      buffer(spareBuffer ? std::move(spareBuffer)
                         : std::make_unique_for_overwrite<uint8_t[]>(kMaxReadAhead)),
      readAhead(kMinReadAhead) {}

// The buffer is parked only when the slot is empty; with two streams alive, the second one's
// buffer is freed.
KesZipFileStream::~KesZipFileStream() {
    CloseHandle(handle);
    if (!spareBuffer)
        spareBuffer = std::move(buffer);
}

// Positions past the end are accepted; reads there return 0 because Fill refuses a start at or
// past size.
bool KesZipFileStream::Seek(int64_t offset, int origin) {
    int64_t base = 0;
    if (origin == FILE_CURRENT)
        base = static_cast<int64_t>(position);
    if (origin == FILE_END)
        base = static_cast<int64_t>(size);
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return false;
    position = static_cast<uint64_t>(target);
    return true;
}

// Returns true only when the reload covers position. Backward example: buffer [1,000,000,
// 1,008,192), position 990,000: start = min(990,000, 1,008,192 − 73,728) = 934,464, want 73,728.
bool KesZipFileStream::Fill() {
    const uint64_t bufferEnd = bufferStart + bufferLength;
    uint64_t start = position;
    uint32_t want;
    if (position < bufferStart && bufferStart - position < kBackWindow) {
        // Searching backwards from the end (as the library looks for its end
        // records): one read of the window that ends where the buffer ends.
        start = std::min(position, bufferEnd > kBackWindow ? bufferEnd - kBackWindow : 0);
        // The buffer may hold a long read-ahead: never more than it can take.
        want = static_cast<uint32_t>(std::min<uint64_t>(bufferEnd - start, kMaxReadAhead));
        readAhead = kMinReadAhead;
    } else {
        // In-order reading grows the read-ahead; a jump starts it small again.
        readAhead = position == bufferEnd ? std::min(readAhead * 2, kMaxReadAhead) : kMinReadAhead;
        want = readAhead;
    }
    bufferStart = start;
    bufferLength = 0;
    // The buffer is already emptied here, so a later Read does not reuse stale bytes.
    if (start >= size)
        return false;
    want = static_cast<uint32_t>(std::min<uint64_t>(want, size - start));
    if (!ReadHost(start, buffer.get(), want, bufferLength))
        return false;
    // The host read may come back short, leaving position uncovered.
    return position >= bufferStart && position < bufferStart + bufferLength;
}

// Each read seeks to an absolute offset first, because the buffer and the window share one file
// pointer; a read cut short at the end of the file still succeeds with got below want.
bool KesZipFileStream::ReadHost(uint64_t start, uint8_t* into, uint32_t want, uint32_t& got) {
    got = 0;
    LONG high = static_cast<LONG>(start >> 32);
    const DWORD low =
        SetFilePointer(handle, static_cast<LONG>(start & 0xFFFFFFFFu), &high, FILE_BEGIN);
    DWORD read = 0;
    if ((low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) ||
        !ReadFile(handle, into, want, &read, nullptr)) {
        failed = true;
        return false;
    }
    got = read;
    return true;
}

// Resetting windowLength discards any window of an earlier region.
void KesZipFileStream::KeepRegion(uint64_t start, uint64_t end) {
    regionStart = start;
    regionEnd = std::min(end, size);
    windowLength = 0;
}

// Returns 0 on a host failure or short read too, and Read then falls back to the buffer.
uint32_t KesZipFileStream::ReadFromRegion(uint8_t* out, uint32_t length) {
    if (position < regionStart || position >= regionEnd)
        return 0;
    if (position < windowStart || position >= windowStart + windowLength) {
        // Centred on the position: entries are taken in any order, often backwards.
        if (!window)
            window = std::make_unique_for_overwrite<uint8_t[]>(kMaxReadAhead);
        // Example: position 1,000,000 gives windowStart max(regionStart, 868,928); the window is
        // 256 KiB unless regionEnd comes sooner.
        const uint64_t half = kMaxReadAhead / 2;
        windowStart = std::max(regionStart, position > half ? position - half : 0);
        const auto want =
            static_cast<uint32_t>(std::min<uint64_t>(kMaxReadAhead, regionEnd - windowStart));
        if (!ReadHost(windowStart, window.get(), want, windowLength) ||
            position >= windowStart + windowLength)
            return 0;
    }
    const auto take =
        static_cast<uint32_t>(std::min<uint64_t>(length, windowStart + windowLength - position));
    std::memcpy(out, window.get() + (position - windowStart), take);
    return take;
}

// The window takes precedence over the buffer; the loop stops early only when Fill fails, so the
// count is short at the end of the file or on error.
uint32_t KesZipFileStream::Read(void* out, uint32_t length) {
    auto* to = static_cast<uint8_t*>(out);
    uint32_t done = 0;
    while (done < length) {
        if (const uint32_t taken = ReadFromRegion(to + done, length - done); taken > 0) {
            done += taken;
            position += taken;
            continue;
        }
        if (position < bufferStart || position >= bufferStart + bufferLength) {
            if (!Fill())
                break;
        }
        // Non-zero here: either position was inside the buffer or Fill just confirmed it is.
        const uint32_t available = static_cast<uint32_t>(bufferStart + bufferLength - position);
        const uint32_t take = std::min(available, length - done);
        std::memcpy(to + done, buffer.get() + (position - bufferStart), take);
        done += take;
        position += take;
    }
    return done;
}

// Goes through the buffer and window, so it may replace their contents while restoring position.
bool KesZipFileStream::ReadAt(uint64_t offset, void* out, uint32_t length) {
    const uint64_t saved = position;
    position = offset;
    const bool complete = Read(out, length) == length;
    position = saved;
    return complete;
}

// Written as length <= size − offset so that offset + length cannot overflow.
bool KesZipFileStream::ReadDirect(uint64_t offset, void* out, uint32_t length) {
    uint32_t got = 0;
    return offset <= size && length <= size - offset &&
           ReadHost(offset, static_cast<uint8_t*>(out), length, got) && got == length;
}

zlib_filefunc64_def KesZipFileStream::Functions(KesZipFileStream** opened) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenFile;
    functions.zread_file = ReadFileFunc;
    functions.zwrite_file = WriteFileFunc;
    functions.ztell64_file = TellFunc;
    functions.zseek64_file = SeekFunc;
    functions.zclose_file = CloseFunc;
    functions.zerror_file = ErrorFunc;
    functions.opaque = opened;
    return functions;
}
