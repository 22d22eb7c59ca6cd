/*
 * Hands out device context handles that are keys into a per-thread table owning each
 * DeviceContext. Keys start at a fixed value and only grow in steps of four, so a released handle
 * is not handed out again. A context made on one thread cannot be found or released from another.
 */
#include "KesDeviceContexts.h"

#include <map>
#include <memory>

#include "KesGdiObjects.h"

namespace kes::gdi32 {

namespace {

struct Table {
    std::map<uintptr_t, std::unique_ptr<DeviceContext>> contexts;
    uintptr_t next = 0x20010;
};

Table& Contexts() {
    thread_local Table table;
    return table;
}

}  // namespace

HDC CreateWindowDC(HWND window, WindowPainter painter) {
    auto& table = Contexts();
    auto context = std::make_unique<DeviceContext>();
    context->window = window;
    context->palette = DefaultPalette();
    context->painter = painter;
    const uintptr_t key = table.next;
    table.next += 4;
    table.contexts.emplace(key, std::move(context));
    return reinterpret_cast<HDC>(key);
}

bool ReleaseWindowDC(HDC dc) {
    return Contexts().contexts.erase(reinterpret_cast<uintptr_t>(dc)) != 0;
}

DeviceContext* FindDC(HDC dc) {
    auto& contexts = Contexts().contexts;
    const auto found = contexts.find(reinterpret_cast<uintptr_t>(dc));
    if (found == contexts.end()) {
        // A failed lookup also sets the thread's last error, so callers can simply return failure.
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return found->second.get();
}

}  // namespace kes::gdi32
