/*
 * Keeps a process-wide, mutex-guarded table from page handles to heap copies of callers'
 * PROPSHEETPAGEA records. CreatePropertySheetPageA checks the size, copies only the members that
 * size covers into a zeroed SheetPage, and hands out the copy's address as the handle.
 * DestroyPropertySheetPage erases the entry, which frees the copy. FindPage looks handles up under
 * the same lock, and PageTemplate finds a page's template in the record or in the module's dialog
 * resources.
 */
#include "KesSheetPages.h"

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace kes::comctl32 {

namespace {

struct Table {
    std::mutex lock;
    std::map<HPROPSHEETPAGE, std::unique_ptr<SheetPage>> pages;
};

Table& Pages() {
    static Table table;
    return table;
}

}  // namespace

SheetPage* FindPage(HPROPSHEETPAGE handle) {
    auto& table = Pages();
    std::lock_guard guard(table.lock);
    const auto found = table.pages.find(handle);
    // The pointer stays valid until the handle is destroyed; the lock covers only the lookup.
    return found == table.pages.end() ? nullptr : found->second.get();
}

const KesDialogTemplate* PageTemplate(const SheetPage& page) {
    if (page.record.dwFlags & PSP_DLGINDIRECT)
        return page.record.pResource;
    HRSRC resource = FindResourceA(page.record.hInstance, page.record.pszTemplate, RT_DIALOG);
    HGLOBAL data = resource ? LoadResource(page.record.hInstance, resource) : nullptr;
    return data ? static_cast<const KesDialogTemplate*>(LockResource(data)) : nullptr;
}

}  // namespace kes::comctl32

using namespace kes::comctl32;

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA record) {
    if (!record || record->dwSize < PROPSHEETPAGEA_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto page = std::make_unique<SheetPage>();
    // The Win32 sizes say which members the caller filled in.
    const size_t size = record->dwSize >= PROPSHEETPAGEA_V2_SIZE
                            ? sizeof(PROPSHEETPAGEA)
                            : offsetof(PROPSHEETPAGEA, pszHeaderTitle);
    // Bytes past size keep the zeroes of SheetPage's initializer, so a first-size record gives
    // null header texts.
    std::memcpy(&page->record, record, size);
    auto& table = Pages();
    std::lock_guard guard(table.lock);
    // Each live copy has its own address, so two live pages never share a handle.
    auto* handle = reinterpret_cast<HPROPSHEETPAGE>(page.get());
    table.pages.emplace(handle, std::move(page));
    return handle;
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE handle) {
    auto& table = Pages();
    std::lock_guard guard(table.lock);
    if (table.pages.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
