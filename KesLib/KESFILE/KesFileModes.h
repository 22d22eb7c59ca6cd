// The system's share mode and creation disposition for the library's open flags.
#pragma once

#include "KesFile.h"
#include "KesKernel32.h"

inline DWORD KesShareModeFor(int32_t flags) {
    DWORD share = 0;
    if (!(flags & KesOpenDenyRead))
        share |= FILE_SHARE_READ;
    if (!(flags & KesOpenDenyWrite))
        share |= FILE_SHARE_WRITE;
    return share;
}

inline DWORD KesCreationFor(int32_t flags) {
    return (flags & KesOpenCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
}
