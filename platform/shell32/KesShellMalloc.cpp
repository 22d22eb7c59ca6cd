/*
 * Provides the shell's single IMalloc, a process-wide allocator over malloc that records each live
 * block and its requested size in a map guarded by a mutex. FindItemList accepts a pointer as an
 * item list only when that map holds it at exactly sizeof(ITEMIDLIST) and its magic matches.
 * SHGetMalloc hands out this same instance with a reference added.
 */
#include "KesShellMalloc.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace kes::shell32 {

namespace {

// Blocks are tracked, so that Free and GetSize of a pointer that did not come
// from here do nothing instead of corrupting the heap.
class Allocator final : public IMalloc {
public:
    ULONG AddRef() override { return ++references; }
    // The count stops at 1 and nothing is deleted, because the instance is a function-local
    // static.
    ULONG Release() override { return references > 1 ? --references : 1; }

    void* Alloc(size_t size) override {
        // A zero size still gets a real block, so it can be tracked and freed, while the map
        // records 0 for it.
        void* block = std::malloc(size ? size : 1);
        if (block) {
            std::lock_guard guard(lock);
            blocks[block] = size;
        }
        return block;
    }

    void* Realloc(void* block, size_t size) override {
        if (!block)
            return Alloc(size);
        std::lock_guard guard(lock);
        const auto found = blocks.find(block);
        // A block this allocator does not hold is left untouched, and nullptr is returned.
        if (found == blocks.end())
            return nullptr;
        void* moved = std::realloc(block, size ? size : 1);
        if (!moved)
            return nullptr;
        // The old entry is removed only after realloc succeeds, so on failure the original block
        // stays recorded and usable.
        blocks.erase(found);
        blocks[moved] = size;
        return moved;
    }

    void Free(void* block) override {
        std::lock_guard guard(lock);
        if (blocks.erase(block))
            std::free(block);
    }

    size_t GetSize(void* block) override {
        std::lock_guard guard(lock);
        const auto found = blocks.find(block);
        // An untracked pointer gives the largest size_t, which can never equal sizeof(ITEMIDLIST)
        // in FindItemList.
        return found == blocks.end() ? static_cast<size_t>(-1) : found->second;
    }

    int DidAlloc(void* block) override {
        std::lock_guard guard(lock);
        return blocks.count(block) ? 1 : 0;
    }

    void HeapMinimize() override {}

private:
    std::mutex lock;
    std::map<void*, size_t> blocks;
    ULONG references = 1;
};

}  // namespace

IMalloc& ShellAllocator() {
    static Allocator allocator;
    return allocator;
}

const ITEMIDLIST* FindItemList(LPCITEMIDLIST idList) {
    void* block = const_cast<ITEMIDLIST*>(idList);
    // The size is checked first, so magic is read only from a tracked block big enough to hold an
    // ITEMIDLIST.
    if (!idList || ShellAllocator().GetSize(block) != sizeof(ITEMIDLIST))
        return nullptr;
    return idList->magic == kItemListMagic ? idList : nullptr;
}

}  // namespace kes::shell32

HRESULT SHGetMalloc(LPMALLOC* malloc) {
    if (!malloc)
        return E_INVALIDARG;
    *malloc = &kes::shell32::ShellAllocator();
    (*malloc)->AddRef();
    return S_OK;
}
