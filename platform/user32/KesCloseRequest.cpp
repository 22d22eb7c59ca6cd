// A request from outside to close the program, kept for the display driver.
#include <atomic>

#include "KesUser32.h"

namespace {

std::atomic<bool> gCloseRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void KesRequestClose() {
    gCloseRequested.store(true, std::memory_order_relaxed);
}

BOOL KesCloseRequested() {
    return gCloseRequested.load(std::memory_order_relaxed) ? TRUE : FALSE;
}
