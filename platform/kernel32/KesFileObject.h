// An open file of the process: the host descriptor, what the handle allows,
// and the file pointer. The pointer is kept here, not in the descriptor, so
// that a read or write at a new place is one host call, not a seek and a call.
#pragma once

#include <cstdint>
#include <mutex>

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

    std::mutex pointerLock;  // calls on one handle from several threads take turns
    uint64_t pointer = 0;
};

}  // namespace kes::kernel32
