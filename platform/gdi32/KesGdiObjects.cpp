/*
 * Keeps every font and palette in one process-wide map from handle value to a heap-held GdiObject,
 * guarded by a single mutex that each call holds only for its own lookup. AddObject hands out the
 * next key, FindObject resolves a key for one kind, and RemoveObject erases it unless the object
 * is stock. A pointer from FindObject stays valid until that handle is removed. DefaultPalette
 * adds its stock palette once, on the first call.
 */
#include "KesGdiObjects.h"

#include <map>
#include <memory>
#include <mutex>

namespace kes::gdi32 {

namespace {

struct Table {
    std::mutex lock;
    std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    // Counts up by 4 and is never reset, so a deleted handle does not come back as a new object.
    uintptr_t next = 0x30010;
};

Table& Objects() {
    static Table table;
    return table;
}

}  // namespace

HGDIOBJ AddObject(GdiObject object) {
    auto& table = Objects();
    std::lock_guard guard(table.lock);
    const uintptr_t key = table.next;
    table.next += 4;
    table.objects.emplace(key, std::make_unique<GdiObject>(std::move(object)));
    return reinterpret_cast<HGDIOBJ>(key);
}

GdiObject* FindObject(HGDIOBJ handle, GdiObject::Kind kind) {
    auto& table = Objects();
    std::lock_guard guard(table.lock);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    // A live handle of the other kind also gives null, so a font cannot be used as a palette.
    return found == table.objects.end() || found->second->kind != kind ? nullptr
                                                                       : found->second.get();
}

bool RemoveObject(HGDIOBJ handle) {
    auto& table = Objects();
    std::lock_guard guard(table.lock);
    const auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.objects.end() || found->second->stock)
        return false;
    table.objects.erase(found);
    return true;
}

HPALETTE DefaultPalette() {
    // The default palette: the twenty static colours.
    static const HPALETTE palette = [] {
        GdiObject object;
        object.kind = GdiObject::Kind::Palette;
        // Marked stock so RemoveObject, and with it DeleteObject, refuses it.
        object.stock = true;
        const BYTE colours[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {164, 200, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (const auto& colour : colours)
            object.entries.push_back({colour[0], colour[1], colour[2], 0});
        return static_cast<HPALETTE>(AddObject(std::move(object)));
    }();
    return palette;
}

}  // namespace kes::gdi32
