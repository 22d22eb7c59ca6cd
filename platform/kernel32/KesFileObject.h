// An open file of the process: the host descriptor and what the handle allows.
#pragma once

#include "KesHandleTable.h"

namespace kes::kernel32 {

class FileObject final : public KernelObject {
public:
    FileObject(int hostDescriptor, bool readable, bool writable, DWORD share)
        : descriptor(hostDescriptor), canRead(readable), canWrite(writable), shareMode(share) {}
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    const int descriptor;
    const bool canRead;
    const bool canWrite;
    // Recorded as asked; the model does not refuse conflicting opens.
    const DWORD shareMode;
};

}  // namespace kes::kernel32
