// What the platform's own calls do while they wait for something another
// process holds: they ask the thread's wait procedure (KesSetWaitProc) every
// slice whether to go on, and tell it when the wait is over.
#pragma once

#include "KesWin32Types.h"

namespace kes::kernel32 {

// How long one slice of a wait lasts before the procedure is asked again.
constexpr DWORD kWaitSliceMs = 50;

// Whether the thread has a wait procedure.
bool HasWaitProc();

// Asks the thread's procedure whether to go on waiting for reason after
// waitedMs; true when the thread has none.
bool WaitGoesOn(const char* reason, DWORD waitedMs);

// Tells the procedure that the wait it was asked about is over.
void WaitEnded();

}  // namespace kes::kernel32
