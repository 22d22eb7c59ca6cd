// The modelled machine's registry store: an SQLite database in the machine's
// state folder. Each registry call works on a connection of its own for its
// length (taken from the idle ones when it can); SQLite's locking keeps
// processes that share a store apart.
#pragma once

#include <sqlite3.h>

#include "KesRegistryConnections.h"
#include "KesRegistryStore.h"

namespace kes::registry {

class SqliteRegistryStore final : public RegistryStore {
public:
    static LONG Open(const std::filesystem::path& path, bool create,
                     std::unique_ptr<RegistryStore>& store);
    ~SqliteRegistryStore() override;

    LONG Begin(bool write) override;
    LONG Commit() override;
    void Rollback() override;
    LONG FindSubkey(KeyId parent, std::string_view name, KeyId& child) override;
    LONG AddSubkey(KeyId parent, std::string_view name, std::string_view className,
                   KeyId& child) override;
    LONG CheckKey(KeyId key) override;
    LONG SubkeyAt(KeyId parent, DWORD index, SubkeyRecord& record) override;
    LONG Subkeys(KeyId parent, std::vector<SubkeyRecord>& records) override;
    LONG GetValue(KeyId key, std::string_view name, ValueRecord& value) override;
    LONG SetValues(KeyId key, const KesRegValue* values, DWORD count) override;
    LONG ValueAt(KeyId key, DWORD index, ValueRecord& value) override;
    LONG Values(KeyId key, std::vector<ValueRecord>& values) override;
    LONG DeleteValue(KeyId key, std::string_view name) override;
    LONG DeleteKey(KeyId parent, KeyId key) override;

private:
    explicit SqliteRegistryStore(sqlite3* connection) : db(connection) {}
    // A connection to the file at path, set up for the registry.
    static LONG Connect(const std::filesystem::path& path, bool create,
                        std::unique_ptr<SqliteRegistryStore>& store);
    static LONG CreateStore(const std::filesystem::path& path);
    LONG ReadSchemaVersion(int64_t& version);
    // Reads the whole store through once per process: a file cut short or
    // with damaged pages is refused whole, never used by halves.
    LONG CheckOnce(const StoreIdentity& file);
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

}  // namespace kes::registry
