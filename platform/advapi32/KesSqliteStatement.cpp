#include "KesSqliteStatement.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "KesRegistryConnections.h"

namespace kes::registry {

LONG ResultFromSqlite(int code) {
    switch (code & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE: return ERROR_SUCCESS;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return ERROR_LOCK_VIOLATION;
        case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_FULL: return ERROR_DISK_FULL;
        case SQLITE_TOOBIG: return ERROR_INVALID_PARAMETER;
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_SCHEMA:
        case SQLITE_ERROR: return ERROR_REGISTRY_CORRUPT;
        default: return ERROR_REGISTRY_IO_FAILED;
    }
}

namespace {

// Statements are kept per process and connection: after fork() the child's
// new connections may take the addresses of its parent's.
using ConnectionKey = std::pair<pid_t, sqlite3*>;

struct ConnectionKeyHash {
    size_t operator()(const ConnectionKey& key) const {
        return std::hash<sqlite3*>()(key.second) ^ static_cast<size_t>(key.first);
    }
};

struct KeptStatements {
    std::mutex lock;
    std::unordered_map<ConnectionKey, std::unordered_map<std::string, sqlite3_stmt*>, ConnectionKeyHash> free;
};

// Never destroyed: connections are closed from other static destructors.
KeptStatements& Kept() {
    static auto* kept = new KeptStatements;
    return *kept;
}

sqlite3_stmt* TakeKept(sqlite3* db, const char* sql) {
    KeptStatements& kept = Kept();
    std::lock_guard guard(kept.lock);
    const auto connection = kept.free.find({ThisProcess(), db});
    if (connection == kept.free.end())
        return nullptr;
    const auto found = connection->second.find(sql);
    if (found == connection->second.end())
        return nullptr;
    sqlite3_stmt* statement = found->second;
    connection->second.erase(found);
    return statement;
}

void ReturnKept(sqlite3* db, sqlite3_stmt* statement) {
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    KeptStatements& kept = Kept();
    std::lock_guard guard(kept.lock);
    // A second copy, prepared while the first was taken, is not needed.
    if (!kept.free[{ThisProcess(), db}].try_emplace(sqlite3_sql(statement), statement).second)
        sqlite3_finalize(statement);
}

}  // namespace

void CloseConnection(sqlite3* db) {
    {
        KeptStatements& kept = Kept();
        std::lock_guard guard(kept.lock);
        if (const auto connection = kept.free.find({ThisProcess(), db}); connection != kept.free.end()) {
            for (const auto& [sql, statement] : connection->second)
                sqlite3_finalize(statement);
            kept.free.erase(connection);
        }
    }
    sqlite3_close_v2(db);
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : connection(db) {
    statement = TakeKept(db, sql);
    if (!statement)
        Keep(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
}

SqliteStatement::~SqliteStatement() {
    if (status == SQLITE_OK && statement)
        ReturnKept(connection, statement);
    else
        sqlite3_finalize(statement);
}

void SqliteStatement::Keep(int code) {
    if (status == SQLITE_OK)
        status = code;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
    if (status == SQLITE_OK)
        Keep(sqlite3_bind_int64(statement, index, value));
    return *this;
}

SqliteStatement& SqliteStatement::BindText(int index, std::string_view text) {
    // Names are Windows-1252 bytes, kept exactly as given.
    if (status == SQLITE_OK)
        Keep(sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8));
    return *this;
}

SqliteStatement& SqliteStatement::BindBlob(int index, const void* data, size_t size) {
    if (status != SQLITE_OK)
        return *this;
    if (size == 0)
        Keep(sqlite3_bind_zeroblob(statement, index, 0));
    else
        Keep(sqlite3_bind_blob64(statement, index, data, size, SQLITE_TRANSIENT));
    return *this;
}

int SqliteStatement::Step() {
    if (status != SQLITE_OK)
        return status;
    return sqlite3_step(statement);
}

int64_t SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int64(statement, column);
}

std::string SqliteStatement::ColumnBytes(int column) const {
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (bytes == nullptr || size <= 0)
        return {};
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

}  // namespace kes::registry
