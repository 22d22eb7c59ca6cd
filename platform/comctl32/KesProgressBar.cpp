// The progress bar, class "msctls_progress32": a range (0 to 100 at first),
// a position clamped to it, and a step.
#include <algorithm>

#include "KesDisplayDriver.h"
#include "KesWindows.h"

namespace {

// Slot offsets into the window's extra bytes: four LONGs at 0, 4, 8 and 12, for 16 bytes in all,
// given as cbWndExtra.
constexpr int kLow = 0;
constexpr int kHigh = 4;
constexpr int kPosition = 8;
constexpr int kStep = 12;
constexpr int kExtraBytes = 16;

LONG Get(HWND bar, int slot) {
    return GetWindowLongA(bar, slot);
}

// Stores a position clamped to the range; returns the one before.
LRESULT MoveTo(HWND bar, long long position) {
    const LONG previous = Get(bar, kPosition);
    const LONG low = Get(bar, kLow);
    const LONG high = Get(bar, kHigh);
    // Clamps in long long between the smaller and larger bound, so a reversed range works. With
    // the range 100 to 0, a position of 150 becomes 100. The driver is told only when the stored
    // value changes.
    const LONG clamped = static_cast<LONG>(
        std::clamp<long long>(position, std::min(low, high), std::max(low, high)));
    if (clamped != previous) {
        SetWindowLongA(bar, kPosition, clamped);
        KesCurrentDisplayDriver().WindowChanged(bar, KesWindowChange::State);
    }
    return previous;
}

void SetRange(HWND bar, LONG low, LONG high) {
    SetWindowLongA(bar, kLow, low);
    SetWindowLongA(bar, kHigh, high);
    // Pulls the current position into the new range: position 80 with a new range 0 to 50 becomes
    // 50.
    MoveTo(bar, Get(bar, kPosition));
    // Always reports a change, since the range itself changed even when the position did not.
    KesCurrentDisplayDriver().WindowChanged(bar, KesWindowChange::State);
}

LRESULT CALLBACK ProgressBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // Only the high bound and the step are set here; the low bound and the position keep the
        // extra bytes' starting value.
        SetWindowLongA(bar, kHigh, 100);
        SetWindowLongA(bar, kStep, 10);
        return 0;
    case PBM_SETRANGE: {
        // The previous range is packed into 16-bit halves, so 32-bit bounds are cut short in the
        // returned value.
        const LRESULT previous = MAKELONG(Get(bar, kLow), Get(bar, kHigh));
        // LOWORD and HIWORD are unsigned, so this message reaches only bounds from 0 to 65535.
        SetRange(bar, LOWORD(lParam), HIWORD(lParam));
        return previous;
    }
    case PBM_SETRANGE32: {
        const LRESULT previous = MAKELONG(Get(bar, kLow), Get(bar, kHigh));
        // wParam is sign-extended through INT_PTR so that a negative low bound survives.
        SetRange(bar, static_cast<LONG>(static_cast<INT_PTR>(wParam)), static_cast<LONG>(lParam));
        return previous;
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* range = reinterpret_cast<PBRANGE*>(lParam);
            range->iLow = Get(bar, kLow);
            range->iHigh = Get(bar, kHigh);
        }
        // A nonzero wParam asks for the low bound, zero for the high one.
        return wParam ? Get(bar, kLow) : Get(bar, kHigh);
    case PBM_SETPOS:
        return MoveTo(bar, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        // Adding in long long keeps a large delta from overflowing before the clamp.
        return MoveTo(bar, static_cast<long long>(Get(bar, kPosition)) + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        const LONG previous = Get(bar, kStep);
        SetWindowLongA(bar, kStep, static_cast<int>(wParam));
        return previous;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again from the beginning.
        const LONG low = Get(bar, kLow);
        const LONG high = Get(bar, kHigh);
        long long next = static_cast<long long>(Get(bar, kPosition)) + Get(bar, kStep);
        // With the range 0 to 100, position 95 and step 10: next is 105, which wraps to 0 + 5 = 5.
        // A negative step is not wrapped; it is only clamped at the low bound.
        if (next > high)
            next = low + (next - high);
        return MoveTo(bar, next);
    }
    case PBM_GETPOS:
        return Get(bar, kPosition);
    default:
        return DefWindowProcA(bar, message, wParam, lParam);
    }
}

}  // namespace

void InitCommonControls() {
    // Window classes belong to the thread's window model.
    thread_local bool registered = false;
    // Registration is per thread. The flag is set only after a successful RegisterClassA, so a
    // failed registration is tried again on the next call.
    if (registered)
        return;
    WNDCLASSA progress = {};
    progress.lpfnWndProc = ProgressBarProc;
    progress.cbWndExtra = kExtraBytes;
    progress.lpszClassName = PROGRESS_CLASSA;
    registered = RegisterClassA(&progress) != 0;
}
