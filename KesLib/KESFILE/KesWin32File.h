// A plain file on disk, mapped directly onto the Win32 file functions.
#pragma once

#include "KesFile.h"
#include "KesWin32Types.h"

// Opens nest on one handle, and every successful Open needs a matching Close before the handle is
// released.
class KesWin32File : public KesFile {
public:
    explicit KesWin32File(const KesString& name);
    ~KesWin32File() override;

    int32_t Open(int32_t flags) override;
    void Close() override;
    int32_t Read(void* buffer, uint32_t count, uint32_t& countRead) override;
    int32_t Write(const void* buffer, uint32_t count, uint32_t& countWritten) override;
    int32_t Seek(int32_t offset, int32_t origin) override;
    int32_t GetSizeAndTime(int32_t& size, int32_t& time) override;
    // True when the size-and-time query succeeds, whether or not the file is open.
    int32_t Exists() override;
    int32_t Tell() override;
    KesFile* Clone() const override;

private:
    // INVALID_HANDLE_VALUE while closed; the destructor closes the handle whatever the open count.
    HANDLE hFile = INVALID_HANDLE_VALUE;
};
