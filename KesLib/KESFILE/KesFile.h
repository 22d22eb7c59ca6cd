// The library's abstract file: a named file with an open count, opened with a
// few flag bits, read and written by byte counts and positioned by 32-bit
// seeks. Every operation reports failure by a zero result; nothing throws.
#pragma once

#include <cstdint>

#include "KesString.h"

constexpr int32_t KesOpenRead = 0x01;
constexpr int32_t KesOpenWrite = 0x02;
constexpr int32_t KesOpenCreate = 0x04;
constexpr int32_t KesOpenDenyRead = 0x08;
constexpr int32_t KesOpenDenyWrite = 0x10;
// Set by a container opened for streaming; no file class interprets it.
constexpr int32_t KesOpenStreaming = 0x20;

constexpr int32_t KesSeekStart = 0;
constexpr int32_t KesSeekCurrent = 1;
constexpr int32_t KesSeekEnd = 2;

class KesFile {
public:
    explicit KesFile(const KesString& name);
    virtual ~KesFile();
    KesFile(const KesFile&) = delete;
    KesFile& operator=(const KesFile&) = delete;

    virtual int32_t Open(int32_t flags) = 0;
    virtual void Close() = 0;
    virtual int32_t Read(void* buffer, uint32_t count, uint32_t& countRead) = 0;
    virtual int32_t Write(const void* buffer, uint32_t count, uint32_t& countWritten) = 0;
    virtual int32_t Seek(int32_t offset, int32_t origin) = 0;
    virtual int32_t GetSizeAndTime(int32_t& size, int32_t& time) = 0;
    virtual int32_t Exists() = 0;
    // The position, or -1 when the file is not open.
    virtual int32_t Tell() = 0;
    // Same name (letter case counts) and the same size and modification time.
    virtual int32_t IsSameFile(KesFile& other);
    // A new, unopened file of the same class and name; the caller owns it.
    virtual KesFile* Clone() const = 0;

    const KesString& GetName() const { return strName; }
    int32_t GetOpenCount() const { return iOpenCount; }

protected:
    // Stats the name; records size and time where still unknown and reports
    // the recorded values. The values of the first look stay in force.
    int32_t StatSizeAndTime(int32_t& size, int32_t& time);
    // Stats the name and records its size and time afresh; false when it
    // cannot be examined.
    bool RecordStat();

    KesString strName;
    int32_t iOpenFlags = 0;
    int32_t iOpenCount = 0;
    int32_t iSize = -1;
    int32_t iTime = -1;
};
