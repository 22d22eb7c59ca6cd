// minizip's file functions over kernel32 handles, with a read-ahead that
// starts small after every jump (headers) and doubles while reading goes on
// in order (entry data), up to 256 KiB.
#pragma once

#include <minizip/ioapi.h>

#include <cstdint>
#include <memory>

#include "KesWin32Types.h"

class KesZipFileStream {
public:
    static constexpr uint32_t kMaxReadAhead = 256 * 1024;

    // Opens path for reading; null when it cannot be opened.
    static KesZipFileStream* Open(const char* path);
    ~KesZipFileStream();
    KesZipFileStream(const KesZipFileStream&) = delete;
    KesZipFileStream& operator=(const KesZipFileStream&) = delete;

    // Reads up to length bytes at the current position; fewer at the end or on error.
    uint32_t Read(void* out, uint32_t length);
    bool Seek(int64_t offset, int origin);
    uint64_t Tell() const { return position; }
    uint64_t Size() const { return size; }
    bool Failed() const { return failed; }

    // Reads exactly length bytes at offset without moving the current position.
    bool ReadAt(uint64_t offset, void* out, uint32_t length);

    // The same straight from the file, in one host read, past the read-ahead
    // and the region (for a reader with a buffer of its own).
    bool ReadDirect(uint64_t offset, void* out, uint32_t length);

    // Reads within [start, end) (the central directory, consulted again for
    // every entry) go through a window of their own, so that they neither
    // cost a host read each time nor throw away the entry data read ahead.
    void KeepRegion(uint64_t start, uint64_t end);

    // The function table for unzOpen2_64; the stream it opens goes to opened.
    static zlib_filefunc64_def Functions(KesZipFileStream** opened);

private:
    KesZipFileStream(HANDLE file, uint64_t fileSize);
    bool Fill();
    // Reads want bytes at start from the host into into; got is how many came.
    bool ReadHost(uint64_t start, uint8_t* into, uint32_t want, uint32_t& got);
    // Copies from the region's window at the current position; 0 when outside the region.
    uint32_t ReadFromRegion(uint8_t* out, uint32_t length);

    HANDLE handle;
    uint64_t size;
    uint64_t position = 0;
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t bufferStart = 0;
    uint32_t bufferLength = 0;
    uint32_t readAhead;
    bool failed = false;
    uint64_t regionStart = 0;
    uint64_t regionEnd = 0;
    std::unique_ptr<uint8_t[]> window;
    uint64_t windowStart = 0;
    uint32_t windowLength = 0;
};
