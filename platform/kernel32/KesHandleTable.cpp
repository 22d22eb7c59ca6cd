/*
 * Maps handle numbers to shared owners of kernel objects in one global map guarded by
 * gHandleMutex. Numbers start at 0x100 and step by 4, and since the counter only rises, a closed
 * handle's number is not handed out again. FindHandle returns a shared_ptr copy, so an object
 * stays alive while a call is using it even if it is removed meanwhile. Removal is done only when
 * the caller's predicate accepts the object.
 */
#include "KesHandleTable.h"

#include "KesKernel32.h"

#include <map>
#include <mutex>

namespace kes::kernel32 {
namespace {

std::mutex gHandleMutex;
std::map<ULONG_PTR, std::shared_ptr<KernelObject>> gHandles;
ULONG_PTR gNextHandle = 0x100;

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    std::lock_guard lock(gHandleMutex);
    const ULONG_PTR value = gNextHandle;
    gNextHandle += 4;
    gHandles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
    std::lock_guard lock(gHandleMutex);
    const auto it = gHandles.find(reinterpret_cast<ULONG_PTR>(handle));
    return it == gHandles.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle, bool (*isWanted)(const KernelObject&)) {
    // Declared before the lock, so the removed object is destroyed after the mutex is released and
    // its destructor runs unlocked.
    std::shared_ptr<KernelObject> removed;
    std::lock_guard lock(gHandleMutex);
    const auto it = gHandles.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == gHandles.end() || !isWanted(*it->second)) {
        return false;
    }
    removed = std::move(it->second);
    gHandles.erase(it);
    return true;
}

}  // namespace kes::kernel32

BOOL CloseHandle(HANDLE object) {
    using namespace kes::kernel32;
    // Objects that refuse, such as searches, stay open and the call fails with
    // ERROR_INVALID_HANDLE.
    if (!RemoveHandle(object,
                      [](const KernelObject& open) { return open.ClosedByCloseHandle(); })) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
