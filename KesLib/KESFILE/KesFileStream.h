// A cursor on a shared KesFile: it owns only its position and moves the file
// there before every access, so any number of streams can share one file.
#pragma once

#include <cstdint>

class KesFile;

class KesFileStream {
public:
    KesFileStream() = default;
    explicit KesFileStream(KesFile* file) : pFile(file) {}
    KesFileStream(const KesFileStream& other) = default;
    KesFileStream& operator=(const KesFileStream&) = delete;
    virtual ~KesFileStream() = default;

    // streaming has no effect with the file classes of this library.
    virtual int32_t Read(void* buffer, uint32_t count, uint32_t& countRead, bool streaming);
    virtual int32_t Write(const void* buffer, uint32_t count, uint32_t& countWritten);
    // KesSeekStart or KesSeekCurrent; the file is not touched.
    virtual int32_t Seek(int32_t offset, int32_t origin);
    // A new stream at the same place; the caller owns it.
    virtual int32_t Clone(KesFileStream*& out);

    uint32_t GetPosition() const { return iPosition; }
    KesFile* GetFile() const { return pFile; }

protected:
    uint32_t iPosition = 0;
    KesFile* pFile = nullptr;
};
