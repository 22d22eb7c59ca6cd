// A package appended to an executable: shows only the region behind the
// executable image, found from the 20-byte trailer at the end of the file
// (the region length, then a signature). Position 0 is the first package byte.
// Opened without KesOpenRead it appends a package and writes the trailer on
// the last Close.
#pragma once

#include <cstdint>
#include <memory>

#include "KesFile.h"
#include "KesWin32Types.h"

class KesEmbeddedFile : public KesFile {
public:
    explicit KesEmbeddedFile(const KesString& name);
    ~KesEmbeddedFile() override;

    int32_t Open(int32_t flags) override;
    void Close() override;
    int32_t Read(void* buffer, uint32_t count, uint32_t& countRead) override;
    int32_t Write(const void* buffer, uint32_t count, uint32_t& countWritten) override;
    int32_t Seek(int32_t offset, int32_t origin) override;
    // Size and time of the whole file, not of the region.
    int32_t GetSizeAndTime(int32_t& size, int32_t& time) override;
    int32_t Exists() override;
    int32_t Tell() override;
    KesFile* Clone() const override;

private:
    bool OpenForReading();
    bool OpenForWriting();
    bool EndsWithSignature() const;
    void CloseHandleOnly();
    int64_t Position() const;
    bool PlaceHandle(int64_t position);
    int32_t ReadAhead(void* buffer, uint32_t count, int64_t position, int64_t limit,
                      uint32_t& countRead);

    HANDLE hFile = INVALID_HANDLE_VALUE;
    // This object's position in the file; -1 when unknown, and then the
    // handle's file pointer tells. The handle is placed there before each
    // read or write of its own, as the read-ahead leaves it further on.
    mutable int64_t iHostPosition = -1;
    uint32_t iRegionStart = 0;
    uint32_t iRegionLength = 0;
    // Small reads (the setup description comes a few bytes at a time) are
    // served from one block read ahead within the region.
    std::unique_ptr<uint8_t[]> pReadAhead;
    int64_t iReadAheadStart = 0;
    uint32_t iReadAheadLength = 0;
};
