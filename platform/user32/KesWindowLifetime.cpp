// Creating and destroying windows.
#include <algorithm>

#include "KesDisplayDriver.h"
#include "KesSystemClasses.h"

using namespace kes::user32;

// Only class names are accepted, never atoms; the window is built, added to the model and told to
// the display driver before WM_CREATE, and a -1 answer to WM_CREATE destroys it again.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
    auto& model = WindowModel::Current();
    if (!className || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const WindowClass* windowClass = model.FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    std::shared_ptr<Window> parentWindow;
    // FindWindowOrFail has already set ERROR_INVALID_WINDOW_HANDLE when the parent is dead.
    if (parent) {
        parentWindow = FindWindowOrFail(parent);
        if (!parentWindow)
            return nullptr;
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a child needs a parent
        return nullptr;
    }

    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->proc = windowClass->proc;
    window->text = windowName ? windowName : "";
    window->style = style;
    window->exStyle = exStyle;
    // A negative width or height is clamped to zero so the rectangle never turns inside out.
    window->rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    window->instance = instance;
    window->extra.assign(static_cast<size_t>(windowClass->extraBytes), 0);
    window->dialog = windowClass->name == kDialogClass;
    // For a child, the menu argument carries its control id; for a top-level window with a parent,
    // the owner is that parent's top-level window, not the parent itself.
    if (style & WS_CHILD) {
        window->parent = parent;
        window->id = static_cast<int>(reinterpret_cast<uintptr_t>(menuOrId));
    } else if (parent) {
        window->owner = TopLevelOf(parent);
    }
    auto added = model.Add(std::move(window));
    const HWND handle = added->handle;
    // Only children join the parent's child list; owned windows are found later by scanning the
    // model in DestroyTree.
    if (parentWindow && (style & WS_CHILD))
        parentWindow->children.push_back(handle);
    KesCurrentDisplayDriver().WindowCreated(handle);
    CREATESTRUCTA create = {
        param,      instance,  menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The procedure may have destroyed the window during WM_CREATE, and then null comes back with
    // no error set here.
    return IsWindow(handle) ? handle : nullptr;
}

namespace {

// WM_DESTROY reaches the window first, then its owned windows and children are destroyed
// depth-first, and only then does the window leave its parent's list, the model and the driver.
void DestroyTree(HWND handle) {
    auto& model = WindowModel::Current();
    auto window = model.Find(handle);
    if (!window)
        return;
    SendMessageA(handle, WM_DESTROY, 0, 0);
    // Owned top-level windows go with their owner, children with their parent.
    for (HWND other : model.All()) {
        auto candidate = model.Find(other);
        if (candidate && !(candidate->style & WS_CHILD) && candidate->owner == handle)
            DestroyTree(other);
    }
    // A copy is needed because each child's DestroyTree erases that child from this very vector.
    const std::vector<HWND> children = window->children;
    for (HWND child : children)
        DestroyTree(child);
    if (auto parent = model.Find(window->parent))
        std::erase(parent->children, handle);
    // Remove also clears the focus and drops queued messages for the handle; the local shared
    // pointer keeps the object readable for the font below.
    model.Remove(handle);
    if (window->ownedFont)
        DeleteObject(window->ownedFont);
    KesCurrentDisplayDriver().WindowDestroyed(handle);
}

}  // namespace

// A dead handle returns FALSE with ERROR_INVALID_WINDOW_HANDLE and sends nothing.
BOOL DestroyWindow(HWND handle) {
    if (!FindWindowOrFail(handle))
        return FALSE;
    DestroyTree(handle);
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    return WindowModel::Current().Find(handle) ? TRUE : FALSE;
}
