/*
 * Critical sections are kept as a recursive mutex behind the section's impl pointer. Initialize
 * allocates it, Enter and Leave lock and unlock it, and Delete frees it and clears the pointer, so
 * later Enter and Leave calls do nothing. The owning thread may enter again without blocking.
 */
#include <atomic>
#include <mutex>

#include "KesKernel32.h"

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (section != nullptr) {
        section->impl = new std::recursive_mutex;
    }
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    if (section != nullptr && section->impl != nullptr) {
        static_cast<std::recursive_mutex*>(section->impl)->lock();
    }
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (section != nullptr && section->impl != nullptr) {
        static_cast<std::recursive_mutex*>(section->impl)->unlock();
    }
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (section != nullptr) {
        delete static_cast<std::recursive_mutex*>(section->impl);
        section->impl = nullptr;
    }
}

DWORD GetCurrentThreadId() {
    // Numbered in the order threads first ask; never 0, never reused.
    static std::atomic<DWORD> nextId{1};
    thread_local const DWORD id = nextId.fetch_add(1);
    return id;
}
