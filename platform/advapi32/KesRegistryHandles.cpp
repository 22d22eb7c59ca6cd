/*
 * Maps the HKEY values handed out for opened keys to their store, key id and granted access, in
 * one mutex-guarded process-wide table; predefined roots are answered without it. AddHandle issues
 * increasing values, LookUpKey copies an entry out, RemoveHandle erases it, and GrantedAccess
 * turns generic rights into key rights.
 */
#include "KesRegistryHandles.h"

#include <mutex>
#include <unordered_map>

namespace kes::registry {
namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, OpenKey> keys;
    // Far below the predefined handles, aligned like a pointer.
    ULONG_PTR next = 0x1000;
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

}  // namespace

LONG LookUpKey(HKEY key, OpenKey& open) {
    if (const KeyId root = PredefinedKeyId(key); root != 0) {
        // A root gets full access and predefined set, which OpenStoreOf passes on so that the
        // store may be created if it does not exist yet.
        open = OpenKey{StorePath(), root, KEY_ALL_ACCESS, true};
        return ERROR_SUCCESS;
    }
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    const auto found = table.keys.find(reinterpret_cast<ULONG_PTR>(key));
    if (found == table.keys.end())
        return ERROR_INVALID_HANDLE;
    open = found->second;
    return ERROR_SUCCESS;
}

HKEY AddHandle(const OpenKey& open) {
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    const ULONG_PTR value = table.next;
    // Steps of four keep every value aligned, and the counter only grows, so a closed handle's
    // value is not issued again.
    table.next += 4;
    OpenKey& added = table.keys[value];
    added = open;
    // A key opened below a root never counts as predefined, so it cannot bring a missing store
    // into being.
    added.predefined = false;
    return reinterpret_cast<HKEY>(value);
}

bool RemoveHandle(HKEY key) {
    HandleTable& table = Table();
    std::lock_guard guard(table.lock);
    return table.keys.erase(reinterpret_cast<ULONG_PTR>(key)) == 1;
}

REGSAM GrantedAccess(REGSAM desired) {
    REGSAM granted = desired & KEY_ALL_ACCESS;
    // GENERIC_READ alone yields KEY_READ; requested bits outside KEY_ALL_ACCESS are dropped.
    if (desired & (GENERIC_READ | GENERIC_EXECUTE))
        granted |= KEY_READ;
    if (desired & GENERIC_WRITE)
        granted |= KEY_WRITE;
    if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED))
        granted |= KEY_ALL_ACCESS;
    return granted;
}

LONG OpenStoreOf(const OpenKey& open, std::unique_ptr<RegistryStore>& store) {
    return RegistryStore::Open(open.store, open.predefined, store);
}

}  // namespace kes::registry
