/*
 * Resolves the handle and checks its right once, at construction; Begin then opens the store,
 * starts a read or write transaction when asked and confirms the key still exists.
 */
#include "KesRegistryKeyCall.h"

#include "KesWindows.h"

namespace kes::registry {

KeyCall::KeyCall(HKEY key, REGSAM needed) : found(LookUpKey(key, open)) {
    // A needed right passes when any of its bits is granted.
    if (found == ERROR_SUCCESS && needed != 0 && (open.access & needed) == 0)
        found = ERROR_ACCESS_DENIED;
}

LONG KeyCall::Begin(KeyCallTransaction kind) {
    if (found != ERROR_SUCCESS)
        return found;
    if (const LONG opened = OpenStoreOf(open, store); opened != ERROR_SUCCESS)
        return opened;
    if (kind != KeyCallTransaction::None) {
        transaction.emplace(*store, kind == KeyCallTransaction::Write);
        if (transaction->Result() != ERROR_SUCCESS)
            return transaction->Result();
    }
    return store->CheckKey(open.id);
}

}  // namespace kes::registry
