/*
 * Keeps up to 20 application registrations, each pairing an application with the thread that made
 * it, in a fixed array that every lookup scans in index order. A new registration takes the lowest
 * free slot. A thread's "first" registration is therefore its lowest-index slot, which after a
 * removal need not be its oldest.
 */
#include "KesApp.h"

#include <cstring>

#include "KesKernel32.h"

namespace {

struct AppSlot {
    KesApp* app;
    DWORD thread;
};

constexpr int kSlotCount = 20;

// Keyed by thread and unlocked: the program registers and looks up from one thread.
AppSlot slots[kSlotCount];
int usedSlots = 0;

}  // namespace

void KesSetApp(KesApp* app) {
    if (usedSlots == 0) {
        std::memset(slots, 0, sizeof slots);
    }
    const DWORD thread = GetCurrentThreadId();
    if (app == nullptr) {
        for (AppSlot& slot : slots) {
            if (slot.thread == thread) {
                --usedSlots;
                slot = AppSlot{nullptr, 0};
                return;
            }
        }
        return;
    }
    // Example: with all 20 slots in use, a 21st registration returns here and is lost without
    // notice.
    if (usedSlots >= kSlotCount) {
        return;
    }
    for (AppSlot& slot : slots) {
        if (slot.app == nullptr) {
            slot = AppSlot{app, thread};
            ++usedSlots;
            return;
        }
    }
}

KesApp* KesGetApp() {
    const DWORD thread = GetCurrentThreadId();
    for (const AppSlot& slot : slots) {
        if (slot.thread == thread) {
            return slot.app;
        }
    }
    return nullptr;
}
