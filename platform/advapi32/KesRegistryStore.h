// The registry store of one machine. Each registry call works on a store of
// its own for its length, and a handle keeps to the machine it was opened on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KesWindows.h"

namespace kes::registry {

using KeyId = int64_t;

// The store of the current machine: a file of its state folder, or the
// folder of a Wine prefix.
std::filesystem::path StorePath();

// The key a predefined handle (HKEY_LOCAL_MACHINE...) stands for; 0 for any
// other handle.
KeyId PredefinedKeyId(HKEY key);

struct SubkeyRecord {
    KeyId id = 0;
    std::string name;
    std::string className;
    int64_t writtenSeconds = 0;  // Unix time of the last change
};

struct ValueRecord {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// The store behind the registry calls: the modelled machine's SQLite store
// (KesSqliteRegistryStore.h) or a Wine prefix's own registry files
// (KesWineRegistryStore.h).
class RegistryStore {
public:
    // Opens the store at path (StorePath()). A missing store is created (with
    // the keys a new machine has) only when create is true; otherwise the
    // result is ERROR_KEY_DELETED, as the keys of a vanished store are gone. A
    // file that is not a complete store is refused and left as it is.
    static LONG Open(const std::filesystem::path& path, bool create,
                     std::unique_ptr<RegistryStore>& store);
    RegistryStore() = default;
    virtual ~RegistryStore() = default;
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // A write transaction takes the store's write lock at once, waiting for
    // another writer to finish, so that it never has to upgrade halfway.
    virtual LONG Begin(bool write) = 0;
    virtual LONG Commit() = 0;
    virtual void Rollback() = 0;

    // ERROR_FILE_NOT_FOUND when absent.
    virtual LONG FindSubkey(KeyId parent, std::string_view name, KeyId& child) = 0;
    virtual LONG AddSubkey(KeyId parent, std::string_view name, std::string_view className,
                           KeyId& child) = 0;
    // ERROR_KEY_DELETED when the key is no longer in the store.
    virtual LONG CheckKey(KeyId key) = 0;
    virtual LONG SubkeyAt(KeyId parent, DWORD index, SubkeyRecord& record) = 0;  // ERROR_NO_MORE_ITEMS
    // Every subkey in the order SubkeyAt counts them, in one query.
    virtual LONG Subkeys(KeyId parent, std::vector<SubkeyRecord>& records) = 0;

    virtual LONG GetValue(KeyId key, std::string_view name, ValueRecord& value) = 0;
    // Each value in order, the key's time changed once.
    virtual LONG SetValues(KeyId key, const KesRegValue* values, DWORD count) = 0;
    virtual LONG ValueAt(KeyId key, DWORD index, ValueRecord& value) = 0;  // ERROR_NO_MORE_ITEMS
    // Every value in the order ValueAt counts them, in one query.
    virtual LONG Values(KeyId key, std::vector<ValueRecord>& values) = 0;
    virtual LONG DeleteValue(KeyId key, std::string_view name) = 0;  // ERROR_FILE_NOT_FOUND
    // Removes a key that has no subkeys, with its values; ERROR_ACCESS_DENIED
    // when it has subkeys.
    virtual LONG DeleteKey(KeyId parent, KeyId key) = 0;
};

// Rolls back unless committed.
class StoreTransaction {
public:
    StoreTransaction(RegistryStore& owner, bool write) : store(owner), result(owner.Begin(write)) {}
    ~StoreTransaction() {
        if (result == ERROR_SUCCESS && !committed)
            store.Rollback();
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    LONG Result() const { return result; }
    LONG Commit() {
        committed = true;
        return store.Commit();
    }

private:
    RegistryStore& store;
    LONG result;
    bool committed = false;
};

}  // namespace kes::registry
