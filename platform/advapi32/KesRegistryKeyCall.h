// The opening every registry call on an open key makes: the key behind the
// handle and the right the call needs, then the key's store, a transaction
// and a check that the key is still there.
#pragma once

#include <memory>
#include <optional>

#include "KesRegistryHandles.h"

namespace kes::registry {

enum class KeyCallTransaction { None, Read, Write };

class KeyCall {
public:
    // needed: a right the handle must grant; 0 for none.
    KeyCall(HKEY key, REGSAM needed);
    KeyCall(const KeyCall&) = delete;
    KeyCall& operator=(const KeyCall&) = delete;

    // The handle's lookup and its right; ERROR_SUCCESS when both hold.
    LONG Found() const { return found; }
    const OpenKey& Key() const { return open; }

    // After Found: opens the store, begins the transaction asked for and
    // checks the key; the first failure, Found's included.
    LONG Begin(KeyCallTransaction kind);
    RegistryStore& Store() { return *store; }
    LONG Commit() { return transaction->Commit(); }

private:
    OpenKey open;
    LONG found;
    std::unique_ptr<RegistryStore> store;
    std::optional<StoreTransaction> transaction;
};

}  // namespace kes::registry
