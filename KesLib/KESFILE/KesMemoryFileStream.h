// A stream over a bounded region of another stream, read through a window of
// up to 512 KiB so that many small reads become few large ones. Clone makes a
// view that reads the same region through this stream's window.
#pragma once

#include <cstdint>

#include "KesFileStream.h"

class KesMemoryFileStream : public KesFileStream {
public:
    static constexpr uint32_t WindowSize = 0x80000;

    // Region of length bytes starting at the stream's position; the given
    // stream stays the caller's.
    KesMemoryFileStream(KesFileStream& stream, uint32_t length);
    ~KesMemoryFileStream() override;
    KesMemoryFileStream(const KesMemoryFileStream&) = delete;
    KesMemoryFileStream& operator=(const KesMemoryFileStream&) = delete;

    int32_t Read(void* buffer, uint32_t count, uint32_t& countRead, bool streaming) override;
    // The region is read-only: a write would land at the wrong place and
    // leave the window stale.
    int32_t Write(const void* buffer, uint32_t count, uint32_t& countWritten) override;
    // A view: reads this stream's region from its current position on. It
    // must not outlive this stream.
    int32_t Clone(KesFileStream*& out) override;

    uint32_t GetWindowStart() const { return iWindowStart; }
    uint32_t GetWindowLength() const { return iWindowLength; }

private:
    KesMemoryFileStream(KesMemoryFileStream& owner, uint32_t base);
    int32_t ReadOwning(void* buffer, uint32_t count, uint32_t& countRead, bool streaming);
    int32_t ReadView(void* buffer, uint32_t count, uint32_t& countRead, bool streaming);
    bool FillWindow(uint32_t offset, bool streaming);

    unsigned char* pBuffer = nullptr;
    uint32_t iLength = 0;
    bool bOwning = true;
    KesFileStream* pSource = nullptr;
    uint32_t iWindowStart = 0;
    uint32_t iWindowLength = 0;
    uint32_t iBase = 0;
};
