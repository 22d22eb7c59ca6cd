// The shell's allocator, and the item lists it hands out.
#pragma once

#include "KesWindows.h"

// An item list names one folder: its Windows path (empty for a folder that
// has none) and the name shown for it.
struct ITEMIDLIST {
    unsigned magic;
    char path[MAX_PATH];
    char displayName[MAX_PATH];
};

namespace kes::shell32 {

constexpr unsigned kItemListMagic = 0x4B455349;  // "KESI"

IMalloc& ShellAllocator();
// The item list behind a pointer, or null when the allocator did not hand it out.
const ITEMIDLIST* FindItemList(LPCITEMIDLIST idList);

}  // namespace kes::shell32
