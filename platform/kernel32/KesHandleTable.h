// The process's table of kernel objects. A handle is a small number that names
// an entry; a stale or foreign handle finds nothing, so that it is reported as
// ERROR_INVALID_HANDLE and never followed as a pointer.
#pragma once

#include <memory>

#include "KesWin32Types.h"

namespace kes::kernel32 {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Whether CloseHandle ends it (a search ends with FindClose only).
    virtual bool ClosedByCloseHandle() const { return true; }
};

HANDLE AddHandle(std::shared_ptr<KernelObject> object);

std::shared_ptr<KernelObject> FindHandle(HANDLE handle);

// The object of the handle when it is of type T; null (and nothing removed) otherwise.
template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

bool RemoveHandle(HANDLE handle, bool (*isWanted)(const KernelObject&));

// Removes the handle when its object is of type T. An operation already
// running on the object keeps it alive until it returns.
template <class T>
bool RemoveHandleOf(HANDLE handle) {
    return RemoveHandle(handle, [](const KernelObject& object) {
        return dynamic_cast<const T*>(&object) != nullptr;
    });
}

}  // namespace kes::kernel32
