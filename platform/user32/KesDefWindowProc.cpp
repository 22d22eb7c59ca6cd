// What every window does with a message its own procedure leaves alone.
#include <algorithm>
#include <cstring>

#include "KesDisplayDriver.h"
#include "KesWindowModel.h"

using namespace kes::user32;

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    // An unknown handle gets 0 for every message.
    auto window = FindWindowOrFail(handle);
    if (!window)
        return 0;
    switch (message) {
    case WM_SETTEXT: {
        // A null text pointer sets the text to empty.
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // The same text again (a status line set on every step) changes nothing to show.
        if (window->text != text) {
            window->text = text;
            KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Text);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // wParam is the buffer size including the terminator. Text "Anims" with wParam 4 copies
        // "Ani" and returns 3. The zero check above keeps wParam - 1 from wrapping.
        const size_t count = std::min(window->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, window->text.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    case WM_SETFONT:
        window->font = reinterpret_cast<HFONT>(wParam);
        // The driver is told even when the same font is set again.
        KesCurrentDisplayDriver().WindowChanged(handle, KesWindowChange::Font);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(window->font);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_CLOSE:
        // A procedure that handles WM_CLOSE itself can keep the window open.
        DestroyWindow(handle);
        return 0;
    default:
        // Every other message is answered with 0.
        return 0;
    }
}
