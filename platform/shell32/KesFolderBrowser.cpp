// The folder browser: the display driver asks the user; the answer comes back
// as an item list from the shell's allocator.
#include <algorithm>
#include <cstring>

#include "KesDisplayDriver.h"
#include "KesShellMalloc.h"

using namespace kes::shell32;

namespace {

void CopyCut(char* target, const std::string& text) {
    const size_t count = std::min(text.size(), static_cast<size_t>(MAX_PATH - 1));
    std::memcpy(target, text.data(), count);
    target[count] = '\0';
}

HWND TopLevelOf(HWND window) {
    while (window && (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_CHILD))
        window = GetParent(window);
    return window;
}

}  // namespace

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA browseInfo) {
    if (!browseInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HWND owner = browseInfo->hwndOwner;
    if (owner && !IsWindow(owner))
        owner = nullptr;
    // The owner takes no input while the browser is up, and has its focus
    // back when the browser is gone.
    HWND ownerWindow = TopLevelOf(owner);
    const bool disableOwner = ownerWindow && IsWindowEnabled(ownerWindow);
    const HWND ownerFocus = GetFocus();
    if (disableOwner)
        EnableWindow(ownerWindow, FALSE);
    KesFolderChoice choice;
    const bool chosen = KesCurrentDisplayDriver().BrowseForFolder(
        owner, browseInfo->lpszTitle ? browseInfo->lpszTitle : "", choice);
    if (disableOwner)
        EnableWindow(ownerWindow, TRUE);
    if (!GetFocus() && ownerFocus && IsWindow(ownerFocus))
        SetFocus(ownerFocus);
    if (!chosen)
        return nullptr;
    // A path longer than a path buffer holds is not handed out cut short.
    if (choice.path.size() >= MAX_PATH)
        choice.path.clear();

    auto* idList = static_cast<ITEMIDLIST*>(ShellAllocator().Alloc(sizeof(ITEMIDLIST)));
    if (!idList)
        return nullptr;
    idList->magic = kItemListMagic;
    CopyCut(idList->path, choice.path);
    CopyCut(idList->displayName, choice.displayName);
    if (browseInfo->pszDisplayName)
        CopyCut(browseInfo->pszDisplayName, choice.displayName);
    browseInfo->iImage = 0;
    return idList;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST idList, LPSTR path) {
    if (!path)
        return FALSE;
    path[0] = '\0';
    const ITEMIDLIST* item = FindItemList(idList);
    if (!item || !item->path[0])
        return FALSE;
    std::strcpy(path, item->path);
    return TRUE;
}
