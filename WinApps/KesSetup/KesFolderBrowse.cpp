/*
 * Shows the shell browser and converts the chosen item to a file-system path. It then frees the
 * item list with the shell allocator, whether or not a path came out.
 */
#include "KesFolderBrowse.h"

#include <cstring>

namespace {

constexpr unsigned kPathSize = 1024;

}  // namespace

bool KesBrowseForFolder(HWND owner, KesString& folder) {
    // Receives the display name, then the path; it is not a preselection.
    char buffer[kPathSize] = {};
    // Copying one byte short keeps the zero from the initialiser as a terminator, even when folder
    // is 1023 characters or longer.
    std::strncpy(buffer, folder, kPathSize - 1);
    BROWSEINFOA browse;
    std::memset(&browse, 0, sizeof browse);
    browse.hwndOwner = owner;
    browse.pszDisplayName = buffer;
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
    if (!chosen)
        return false;
    const bool hasPath = SHGetPathFromIDListA(chosen, buffer) != FALSE;
    if (hasPath)
        folder = buffer;
    IMalloc* allocator = nullptr;
    if (SHGetMalloc(&allocator) == S_OK && allocator) {
        allocator->Free(chosen);
        allocator->Release();
    }
    return hasPath;
}
