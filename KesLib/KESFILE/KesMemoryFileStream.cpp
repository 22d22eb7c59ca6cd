/*
 * A read-only stream over length bytes that start at a source stream's position, used in two
 * roles. The owning form reads its private clone of the source through a buffered window of up to
 * WindowSize bytes. Views made by Clone read through their owner, and so through its window, then
 * put the owner's position back. Positions count from iBase, and writes always fail.
 */
#include "KesMemoryFileStream.h"

#include <algorithm>
#include <cstring>

#include "KesFile.h"

// The source is cloned, so the caller's stream keeps its own position. iBase records where that
// stream stood, and the window is filled on the first read.
KesMemoryFileStream::KesMemoryFileStream(KesFileStream& stream, uint32_t length)
    : KesFileStream(stream.GetFile()), iLength(length) {
    stream.Clone(pSource);
    iBase = pSource->GetPosition();
}

KesMemoryFileStream::KesMemoryFileStream(KesMemoryFileStream& owner, uint32_t base)
    : KesFileStream(owner.GetFile()),
      iLength(owner.iLength),
      bOwning(false),
      pSource(&owner),
      iBase(base) {}

KesMemoryFileStream::~KesMemoryFileStream() {
    if (bOwning) {
        delete[] pBuffer;
        delete pSource;
    }
}

int32_t KesMemoryFileStream::Read(void* buffer, uint32_t count, uint32_t& countRead,
                                  bool streaming) {
    return bOwning ? ReadOwning(buffer, count, countRead, streaming)
                   : ReadView(buffer, count, countRead, streaming);
}

// Copies the part of the request that lies in the window, then refills at the position until the
// request is met or data runs out. Running out is not an error; countRead just falls short.
// Example: with a window of bytes 0..W and position W-2, a read of 5 takes 2, refills at W, then
// takes 3.
int32_t KesMemoryFileStream::ReadOwning(void* buffer, uint32_t count, uint32_t& countRead,
                                        bool streaming) {
    countRead = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (countRead < count) {
        const uint64_t windowEnd = static_cast<uint64_t>(iWindowStart) + iWindowLength;
        if (iPosition >= iWindowStart && iPosition < windowEnd) {
            const uint32_t n =
                static_cast<uint32_t>(std::min<uint64_t>(count - countRead, windowEnd - iPosition));
            std::memcpy(out + countRead, pBuffer + (iPosition - iWindowStart), n);
            iPosition += n;
            countRead += n;
        }
        if (countRead < count && !FillWindow(iPosition, streaming))
            break;
    }
    return 1;
}

// Refills at offset, clipped to the region's end. The buffer is allocated once, sized as the
// smaller of a full window and the whole region. Returns false at or past the end, or on an empty
// read, which ends ReadOwning's loop.
bool KesMemoryFileStream::FillWindow(uint32_t offset, bool streaming) {
    if (offset >= iLength)
        return false;
    const uint32_t wanted = std::min(WindowSize, iLength - offset);
    if (!pBuffer)
        pBuffer = new unsigned char[std::min(WindowSize, iLength)];
    uint32_t got = 0;
    if (!pSource->Seek(static_cast<int32_t>(iBase + offset), KesSeekStart) ||
        !pSource->Read(pBuffer, wanted, got, streaming))
        return false;
    iWindowStart = offset;
    iWindowLength = got;
    return got > 0;
}

// Seeks the owner to iBase plus this view's position and reads through it, so all views share the
// owner's window.
int32_t KesMemoryFileStream::ReadView(void* buffer, uint32_t count, uint32_t& countRead,
                                      bool streaming) {
    const uint32_t ownerPosition = pSource->GetPosition();
    pSource->Seek(static_cast<int32_t>(iBase + iPosition), KesSeekStart);
    const int32_t result = pSource->Read(buffer, count, countRead, streaming);
    // The owner's position is its own, whatever the read gave.
    pSource->Seek(static_cast<int32_t>(ownerPosition), KesSeekStart);
    if (result)
        iPosition += countRead;
    return result;
}

// Writes fail with nothing written, in both roles.
int32_t KesMemoryFileStream::Write(const void*, uint32_t, uint32_t& countWritten) {
    countWritten = 0;
    return 0;
}

// The clone is a view that does not own its source, so this stream must outlive it; the view's
// position 0 maps to this stream's current position.
int32_t KesMemoryFileStream::Clone(KesFileStream*& out) {
    out = new KesMemoryFileStream(*this, iPosition);
    return 1;
}
