/*
 * Each thread keeps its own WindowModel of windows and classes, reached through Current, and the
 * system classes are registered when the model is built. A handle maps to a slot in a vector by
 * arithmetic, so lookup takes no search, and a destroyed window leaves an empty slot behind. Find
 * hands out shared pointers, so a caller's copy outlives Remove. The free functions here walk
 * parent handles through Find to work out frame insets, screen positions of client areas,
 * top-level windows and whether input can reach a window.
 */
#include "KesWindowModel.h"

#include <algorithm>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesSystemClasses.h"

namespace kes::user32 {

// thread_local gives each thread its own model, built on first use; one thread's windows and
// classes are invisible to another.
WindowModel& WindowModel::Current() {
    thread_local WindowModel model;
    return model;
}

WindowModel::WindowModel() {
    RegisterSystemClasses(*this);
}

namespace {

constexpr uintptr_t kFirstHandle = 0x10010;
constexpr uintptr_t kHandleStep = 4;

}  // namespace

// A handle is kFirstHandle plus four times its slot: 0x10018 is slot 2, while 0x10019 or anything
// below 0x10010 gives windows.size(), meaning no window. Values past the end are clamped to that
// size too.
size_t WindowModel::SlotOf(HWND handle) const {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0)
        return windows.size();
    return std::min<size_t>((value - kFirstHandle) / kHandleStep, windows.size());
}

std::shared_ptr<Window> WindowModel::Find(HWND handle) const {
    const size_t slot = SlotOf(handle);
    return slot < windows.size() ? windows[slot] : nullptr;
}

std::shared_ptr<Window> WindowModel::Add(std::unique_ptr<Window> window) {
    // Handles are never reused, so a stale handle can never reach a new window.
    window->handle = reinterpret_cast<HWND>(kFirstHandle + windows.size() * kHandleStep);
    std::shared_ptr<Window> shared(std::move(window));
    windows.push_back(shared);
    return shared;
}

void WindowModel::Remove(HWND handle) {
    if (const size_t slot = SlotOf(handle); slot < windows.size())
        windows[slot].reset();
    if (focus == handle)
        focus = nullptr;
    // Pending messages for the handle are dropped so none is later dispatched to the removed
    // window.
    std::erase_if(queue, [handle](const MSG& msg) { return msg.hwnd == handle; });
}

std::vector<HWND> WindowModel::All() const {
    std::vector<HWND> all;
    for (const auto& window : windows)
        if (window)
            all.push_back(window->handle);
    return all;
}

// A linear search that ignores case; the first match in registration order wins.
const WindowClass* WindowModel::FindClass(const std::string& name) const {
    for (const auto& windowClass : classes)
        if (crt::CompareNoCase(windowClass->name.c_str(), name.c_str()) == 0)
            return windowClass.get();
    return nullptr;
}

bool WindowModel::AddClass(const WindowClass& windowClass) {
    if (FindClass(windowClass.name))
        return false;
    classes.push_back(std::make_unique<WindowClass>(windowClass));
    return true;
}

std::shared_ptr<Window> FindWindowOrFail(HWND handle) {
    auto window = WindowModel::Current().Find(handle);
    if (!window)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return window;
}

// WS_CAPTION gives a frame of 3 and a top of 21; adding WS_EX_CLIENTEDGE makes 5 on each side and
// 23 on top; WS_BORDER alone gives 1.
RECT FrameInsets(DWORD style, DWORD exStyle) {
    LONG frame = 0;
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    if (caption || (style & (WS_DLGFRAME | DS_MODALFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += 2;
    return {frame, frame + (caption ? 18 : 0), frame, frame};
}

// Adds each ancestor's client origin in turn: a parent at (100,50) with a caption has its client
// area at (103,71), so a borderless child at (10,10) lands at (113,81).
POINT ClientOrigin(const Window& window) {
    const RECT insets = FrameInsets(window.style, window.exStyle);
    POINT origin = {window.rect.left + insets.left, window.rect.top + insets.top};
    if (window.style & WS_CHILD) {
        if (auto parent = WindowModel::Current().Find(window.parent)) {
            const POINT parentOrigin = ClientOrigin(*parent);
            origin.x += parentOrigin.x;
            origin.y += parentOrigin.y;
        }
    }
    return origin;
}

// Climbs parent links while the window is a child; a child whose parent is gone is returned
// itself, and a dead handle gives null.
HWND TopLevelOf(HWND handle) {
    auto window = WindowModel::Current().Find(handle);
    while (window && (window->style & WS_CHILD)) {
        auto parent = WindowModel::Current().Find(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    return window ? window->handle : nullptr;
}

// Visibility is checked up to the top-level window first, then every window from this one up to
// and including that top-level window must be enabled.
bool AcceptsInput(HWND handle) {
    if (!IsWindowVisible(handle))
        return false;
    auto& model = WindowModel::Current();
    for (auto window = model.Find(handle); window; window = model.Find(window->parent)) {
        if (window->style & WS_DISABLED)
            return false;
        if (!(window->style & WS_CHILD))
            break;
    }
    return true;
}

}  // namespace kes::user32
