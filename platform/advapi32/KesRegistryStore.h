// The registry store of one machine: an SQLite database in the machine's
// state folder. Each registry call works on a connection of its own for its
// length (taken from the idle ones when it can), and a handle keeps to the
// machine it was opened on; SQLite's locking keeps processes that share a
// store apart.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KesRegistryConnections.h"
#include "KesWindows.h"

namespace kes::registry {

using KeyId = int64_t;

// The store of the current machine.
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

class RegistryStore {
public:
    // Opens the store at path. A missing store is created (with the keys a
    // new machine has) only when create is true; otherwise the result is
    // ERROR_KEY_DELETED, as the keys of a vanished store are gone. A file
    // that is not a complete store is refused and left as it is.
    static LONG Open(const std::filesystem::path& path, bool create,
                     std::unique_ptr<RegistryStore>& store);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // A write transaction takes the store's write lock at once, waiting for
    // another writer to finish, so that it never has to upgrade halfway.
    LONG Begin(bool write);
    LONG Commit();
    void Rollback();

    // ERROR_FILE_NOT_FOUND when absent.
    LONG FindSubkey(KeyId parent, std::string_view name, KeyId& child);
    LONG AddSubkey(KeyId parent, std::string_view name, std::string_view className, KeyId& child);
    // ERROR_KEY_DELETED when the key is no longer in the store.
    LONG CheckKey(KeyId key);
    LONG SubkeyAt(KeyId parent, DWORD index, SubkeyRecord& record);  // ERROR_NO_MORE_ITEMS
    // Every subkey in the order SubkeyAt counts them, in one query.
    LONG Subkeys(KeyId parent, std::vector<SubkeyRecord>& records);

    LONG GetValue(KeyId key, std::string_view name, ValueRecord& value);
    // Each value in order, the key's time changed once.
    LONG SetValues(KeyId key, const KesRegValue* values, DWORD count);
    LONG ValueAt(KeyId key, DWORD index, ValueRecord& value);  // ERROR_NO_MORE_ITEMS
    // Every value in the order ValueAt counts them, in one query.
    LONG Values(KeyId key, std::vector<ValueRecord>& values);
    LONG DeleteValue(KeyId key, std::string_view name);        // ERROR_FILE_NOT_FOUND
    // Removes a key that has no subkeys, with its values; ERROR_ACCESS_DENIED
    // when it has subkeys.
    LONG DeleteKey(KeyId parent, KeyId key);

private:
    explicit RegistryStore(sqlite3* connection) : db(connection) {}
    // A connection to the file at path, set up for the registry.
    static LONG Connect(const std::filesystem::path& path, bool create,
                        std::unique_ptr<RegistryStore>& store);
    static LONG CreateStore(const std::filesystem::path& path);
    LONG ReadSchemaVersion(int64_t& version);
    LONG Initialise();
    LONG Execute(const char* sql);
    LONG Step(const char* sql);  // one statement, kept prepared
    LONG Touch(KeyId key);
    // Sets the values in order: sixteen to a statement, the rest one by one.
    LONG Upsert(KeyId key, const KesRegValue* values, DWORD count);

    sqlite3* db;
    // Set once the connection is known to be sound, so that it may be kept.
    StoreIdentity identity;
    bool reusable = false;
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
