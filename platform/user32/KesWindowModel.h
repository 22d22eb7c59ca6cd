// The window model of the calling thread: window objects, their classes and
// the message queue. Everything in user32 and comctl32 goes through it.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "KesWindows.h"

namespace kes::user32 {

struct WindowClass {
    std::string name;
    WNDPROC proc = nullptr;
    int extraBytes = 0;
    HINSTANCE instance = nullptr;
};

struct Window {
    HWND handle = nullptr;
    const WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    RECT rect = {};  // in the parent's client coordinates, or the screen's
    HWND parent = nullptr;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    HFONT font = nullptr;
    HFONT ownedFont = nullptr;  // the dialog font a dialog made for itself
    std::vector<unsigned char> extra;
    std::vector<HWND> children;
    bool needsPaint = true;
    bool dialog = false;  // the extra bytes hold the pointer-sized DWLP_ slots
    bool modalEnded = false;
    INT_PTR modalResult = 0;
    int defaultId = 0;  // a dialog's default push button (DM_SETDEFID); 0: none
};

class WindowModel {
public:
    static WindowModel& Current();
    WindowModel();

    // Null (and ERROR_INVALID_WINDOW_HANDLE) for a handle that names no live window.
    std::shared_ptr<Window> Find(HWND handle) const;
    std::shared_ptr<Window> Add(std::unique_ptr<Window> window);
    void Remove(HWND handle);
    // Every live window in creation order.
    std::vector<HWND> All() const;
    // The first live window, in creation order, marked as needing paint that
    // accept takes; null when none. Asked each time the queue is looked at.
    template <typename Accept>
    HWND FirstNeedingPaint(Accept accept) const {
        for (const auto& window : windows)
            if (window && window->needsPaint && accept(window->handle))
                return window->handle;
        return nullptr;
    }

    const WindowClass* FindClass(const std::string& name) const;
    bool AddClass(const WindowClass& windowClass);

    std::deque<MSG> queue;
    HWND focus = nullptr;
    std::array<bool, 256> keysDown = {};  // as of the last key message taken

private:
    // Where the window of a handle would be; windows.size() for a handle
    // never given out.
    size_t SlotOf(HWND handle) const;

    // The window of each handle given out, in order, empty once destroyed:
    // a handle finds its window at once. The slot of a destroyed window
    // stays (handles are never reused), 16 bytes for each window made.
    std::vector<std::shared_ptr<Window>> windows;
    std::vector<std::unique_ptr<WindowClass>> classes;
};

// The window of a handle, or null after setting ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<Window> FindWindowOrFail(HWND handle);

// Non-client insets of a window of this style: left, top, right, bottom.
RECT FrameInsets(DWORD style, DWORD exStyle);
// The screen position of a window's client origin.
POINT ClientOrigin(const Window& window);

// The top-level window that a window belongs to (itself when top-level).
HWND TopLevelOf(HWND window);

// Whether a click can reach the window: it and its parents are visible and enabled.
bool AcceptsInput(HWND window);

// The focus leaves the window and everything below it (it is being hidden,
// disabled or destroyed): nobody has it then.
void DropFocusWithin(HWND window);
// The dialog whose keys a window answers to: the top-level dialog above it.
HWND DialogOf(HWND window);
// The push button that shows the default frame in a dialog is the focused
// one, else the default (DM_GETDEFID) one; the others lose the frame.
void RefreshDefaultFrame(HWND dialog);
// Gives a control the focus as the dialog keys do: an edit's text is selected.
void DialogSetFocus(HWND control);

}  // namespace kes::user32
