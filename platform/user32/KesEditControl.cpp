// The single-line edit control: text, selection, typing and its limit.
#include <algorithm>
#include <string>

#include "KesDisplayDriver.h"
#include "KesSystemClasses.h"

namespace kes::user32 {

namespace {

// These are byte offsets of the control's window longs: the selection start, the selection end and
// the text limit.
constexpr int kSelectionStart = 0;
constexpr int kSelectionEnd = 4;
constexpr int kLimit = 8;
// Used while the limit slot holds 0 or less.
constexpr LONG kDefaultLimit = 32767;

std::string TextOf(HWND window) {
    // The buffer has one extra byte for the terminator, then shrinks to the count actually copied.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(
        static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

LONG LimitOf(HWND window) {
    const LONG limit = GetWindowLongA(window, kLimit);
    return limit > 0 ? limit : kDefaultLimit;
}

// Example with 5 characters of text: (2, -1) selects 2..5. (7, 3) clamps the start to 5 and stores
// 3..5. A start of -1 collapses the selection to the previous end.
void Select(HWND window, LONG start, LONG end) {
    const LONG length = GetWindowTextLengthA(window);
    if (start < 0) {  // -1 removes the selection, leaving the caret at its end
        start = std::clamp(GetWindowLongA(window, kSelectionEnd), 0, length);
        end = start;
    }
    if (end < 0 || end > length)
        end = length;
    start = std::min(start, length);
    SetWindowLongA(window, kSelectionStart, std::min(start, end));
    SetWindowLongA(window, kSelectionEnd, std::max(start, end));
}

void NotifyChange(HWND window) {
    KesCurrentDisplayDriver().WindowChanged(window, KesWindowChange::Text);
    SendMessageA(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), EN_CHANGE),
                 reinterpret_cast<LPARAM>(window));
}

void Type(HWND window, unsigned char key) {
    if (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & ES_READONLY)
        return;
    std::string text = TextOf(window);
    LONG start = GetWindowLongA(window, kSelectionStart);
    const LONG end = GetWindowLongA(window, kSelectionEnd);
    // Backspace with an empty selection deletes the character before the caret. With a selection,
    // it deletes the selection.
    if (key == '\b') {
        if (start == end && start > 0)
            --start;
        text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    } else if (key >= ' ') {
        // The text left after removing the selection must be shorter than the limit. With limit 5,
        // "abcde" with nothing selected refuses a key, but with one character selected the key
        // replaces it.
        if (static_cast<LONG>(text.size()) - (end - start) >= LimitOf(window))
            return;
        text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), 1,
                     static_cast<char>(key));
        ++start;
    } else {
        return;
    }
    // The text is set through DefWindowProcA rather than WM_SETTEXT, so the caret stays after the
    // typed character instead of resetting to 0.
    DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SetWindowLongA(window, kSelectionStart, start);
    SetWindowLongA(window, kSelectionEnd, start);
    NotifyChange(window);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        DefWindowProcA(window, message, wParam, lParam);
        // Text set from outside leaves the caret at 0 with no selection.
        SetWindowLongA(window, kSelectionStart, 0);
        SetWindowLongA(window, kSelectionEnd, 0);
        NotifyChange(window);
        return TRUE;
    case WM_CHAR:
        Type(window, static_cast<unsigned char>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        if (AcceptsInput(window))
            SetFocus(window);
        return 0;
    case EM_SETSEL:
        // The INT_PTR cast keeps a -1 passed in wParam negative.
        Select(window, static_cast<LONG>(static_cast<INT_PTR>(wParam)), static_cast<LONG>(lParam));
        KesCurrentDisplayDriver().WindowChanged(window, KesWindowChange::State);
        return 0;
    case EM_GETSEL: {
        const DWORD start = static_cast<DWORD>(GetWindowLongA(window, kSelectionStart));
        const DWORD end = static_cast<DWORD>(GetWindowLongA(window, kSelectionEnd));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = end;
        // MAKELONG keeps only the low 16 bits of each position; the pointers receive the full
        // values.
        return MAKELONG(start, end);
    }
    case EM_LIMITTEXT:
        // The limit is clamped to fit in a LONG. A stored 0 makes LimitOf fall back to 32767.
        SetWindowLongA(window, kLimit, static_cast<LONG>(std::min<WPARAM>(wParam, 0x7FFFFFFE)));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace kes::user32
