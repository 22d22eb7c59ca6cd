// The thread's wait procedure, and the calls that consult it.
#include "KesThreadWait.h"

#include "KesKernel32.h"

namespace {

struct WaitProc {
    KESWAITPROC proc = nullptr;
    LPVOID context = nullptr;
    bool asked = false;  // asked since the last end of a wait
};

thread_local WaitProc tWait;

}  // namespace

KESWAITPROC KesSetWaitProc(KESWAITPROC proc, LPVOID context, LPVOID* previousContext) {
    const KESWAITPROC previous = tWait.proc;
    if (previousContext != nullptr) {
        *previousContext = tWait.context;
    }
    tWait = {proc, context, false};
    return previous;
}

namespace kes::kernel32 {

bool HasWaitProc() {
    return tWait.proc != nullptr;
}

bool WaitGoesOn(const char* reason, DWORD waitedMs) {
    if (tWait.proc == nullptr) {
        return true;
    }
    tWait.asked = true;
    // The procedure may pump messages and so run code that waits in turn: it
    // sees the wait it is in, and the nested one asks it again.
    const WaitProc current = tWait;
    return current.proc(reason, waitedMs, current.context) != FALSE;
}

void WaitEnded() {
    if (tWait.proc == nullptr || !tWait.asked) {
        return;
    }
    tWait.asked = false;
    tWait.proc(nullptr, 0, tWait.context);
}

}  // namespace kes::kernel32
