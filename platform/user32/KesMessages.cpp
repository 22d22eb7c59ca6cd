// Sending, posting, peeking and dispatching messages.
#include <chrono>

#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

namespace {

DWORD MessageTime() {
    using namespace std::chrono;
    return static_cast<DWORD>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Matches(const MSG& msg, HWND window, UINT first, UINT last) {
    if (window && msg.hwnd != window)
        return false;
    return (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
}

// The key state follows the key messages as they are taken, so that a key
// message's handler reads the modifiers as they were when it was typed.
void TrackKeyState(const MSG& msg) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (down || up)
        WindowModel::Current().keysDown[msg.wParam & 0xFF] = down;
}

bool TakePosted(LPMSG msg, HWND window, UINT first, UINT last, bool remove) {
    auto& queue = WindowModel::Current().queue;
    for (auto at = queue.begin(); at != queue.end(); ++at) {
        if (Matches(*at, window, first, last)) {
            *msg = *at;
            if (remove) {
                queue.erase(at);
                TrackKeyState(*msg);
            }
            return true;
        }
    }
    return false;
}

// WM_PAINT is not queued: it is made when nothing else is waiting, for the
// first visible window (parents before children) that needs painting.
bool TakePaint(LPMSG msg, HWND window, UINT first, UINT last) {
    const HWND painted = WindowModel::Current().FirstNeedingPaint([&](HWND handle) {
        return IsWindowVisible(handle) &&
               Matches({handle, WM_PAINT, 0, 0, 0, {0, 0}}, window, first, last);
    });
    if (!painted)
        return false;
    *msg = {painted, WM_PAINT, 0, 0, MessageTime(), {0, 0}};
    return true;
}

}  // namespace

LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto window = FindWindowOrFail(handle);
    if (!window)
        return 0;
    // The window object stays alive while its procedure runs, even if the
    // procedure destroys the window.
    return window->proc(handle, message, wParam, lParam);
}

BOOL PostMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    if (handle && !FindWindowOrFail(handle))
        return FALSE;
    WindowModel::Current().queue.push_back(
        {handle, message, wParam, lParam, MessageTime(), {0, 0}});
    return TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool remove = (removeMessage & PM_REMOVE) != 0;
    if (TakePosted(msg, window, filterMin, filterMax, remove))
        return TRUE;
    KesCurrentDisplayDriver().PollInput();
    if (TakePosted(msg, window, filterMin, filterMax, remove))
        return TRUE;
    return TakePaint(msg, window, filterMin, filterMax) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* /*msg*/) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return 0;
    auto window = FindWindowOrFail(msg->hwnd);
    if (!window)
        return 0;
    const LRESULT result = window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A procedure that answers WM_PAINT without painting would be asked again
    // forever; the message counts as handled.
    if (msg->message == WM_PAINT)
        window->needsPaint = false;
    return result;
}
