/*
 * Closes a modal window once for each distinct look. It compares the window's snapshot content,
 * which leaves out the focus line, with the one it last closed, then presses Cancel or posts
 * WM_CLOSE.
 */
#include "KesWindowCloser.h"

#include "KesWindowSnapshot.h"

bool KesWindowCloser::Close(HWND window) {
    const std::string seen = KesTakeSnapshot(window, {}).Content();
    if (seen == lastClosed)
        return false;
    lastClosed = seen;
    if (HWND cancel = KesFindUsableControl(window, IDCANCEL))
        PostMessageA(cancel, BM_CLICK, 0, 0);
    else
        PostMessageA(window, WM_CLOSE, 0, 0);
    return true;
}
