/*
 * Runs SQLite statements for the registry store and keeps prepared ones per process and
 * connection, so each statement text is prepared once and reused. A SqliteStatement either takes
 * an idle kept statement or prepares a persistent one, then binds, steps and reads columns while
 * remembering the first failing SQLite code. Its destructor hands the statement back, reset, when
 * everything succeeded, and finalises it otherwise. One mutex guards the shared table.
 * CloseConnection finalises a connection's idle statements before closing it, and ResultFromSqlite
 * turns SQLite codes into Windows errors.
 */
#include "KesSqliteStatement.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "KesRegistryConnections.h"

namespace kes::registry {

LONG ResultFromSqlite(int code) {
    // Only the primary code counts: an extended code such as SQLITE_BUSY_SNAPSHOT (517) masks to
    // 5, SQLITE_BUSY, and gives ERROR_LOCK_VIOLATION.
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_LOCK_VIOLATION;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_TOOBIG:
        return ERROR_INVALID_PARAMETER;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:
        return ERROR_REGISTRY_CORRUPT;
    default:
        return ERROR_REGISTRY_IO_FAILED;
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

// Looked up by the statement's text without making a string of it.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// A kept statement stays in the table while in use, so that taking and
// giving it back cost no allocation.
struct Kept {
    sqlite3_stmt* statement;
    bool inUse;
};
using KeptByText = std::unordered_map<std::string, Kept, TextHash, std::equal_to<>>;

struct KeptStatements {
    std::mutex lock;
    std::unordered_map<ConnectionKey, KeptByText, ConnectionKeyHash> free;
};

// Never destroyed: connections are closed from other static destructors.
KeptStatements& AllKept() {
    static auto* kept = new KeptStatements;
    return *kept;
}

sqlite3_stmt* TakeKept(sqlite3* db, const char* sql) {
    KeptStatements& kept = AllKept();
    std::lock_guard guard(kept.lock);
    const auto connection = kept.free.find({ThisProcess(), db});
    if (connection == kept.free.end())
        return nullptr;
    const auto found = connection->second.find(std::string_view(sql));
    // A statement already taken gives null, so a second user of the same text on the same
    // connection prepares a copy of its own.
    if (found == connection->second.end() || found->second.inUse)
        return nullptr;
    found->second.inUse = true;
    return found->second.statement;
}

void ReturnKept(sqlite3* db, sqlite3_stmt* statement) {
    // Reset and cleared before the lock is taken, so the next taker starts with no pending row and
    // no bound values.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    KeptStatements& kept = AllKept();
    std::lock_guard guard(kept.lock);
    // operator[] creates the connection's table when its first statement comes back.
    KeptByText& statements = kept.free[{ThisProcess(), db}];
    const std::string_view sql = sqlite3_sql(statement);
    if (const auto found = statements.find(sql); found != statements.end()) {
        if (found->second.statement == statement)
            found->second.inUse = false;
        else
            sqlite3_finalize(statement);  // a second copy, prepared while the first was taken
        return;
    }
    // The first statement returned for a text becomes the kept one.
    statements.emplace(std::string(sql), Kept{statement, false});
}

// A statement that failed is not kept: it goes from the table and is finalised.
void DropKept(sqlite3* db, sqlite3_stmt* statement) {
    if (statement) {
        KeptStatements& kept = AllKept();
        std::lock_guard guard(kept.lock);
        if (const auto connection = kept.free.find({ThisProcess(), db});
            connection != kept.free.end()) {
            // Only the entry holding this exact statement is erased; a failing second copy leaves
            // the kept one in place.
            const auto found = connection->second.find(std::string_view(sqlite3_sql(statement)));
            if (found != connection->second.end() && found->second.statement == statement)
                connection->second.erase(found);
        }
    }
    // sqlite3_finalize accepts null, so a failed prepare that left no statement also ends here.
    sqlite3_finalize(statement);
}

}  // namespace

void CloseConnection(sqlite3* db) {
    {
        KeptStatements& kept = AllKept();
        std::lock_guard guard(kept.lock);
        if (const auto connection = kept.free.find({ThisProcess(), db});
            connection != kept.free.end()) {
            // One in use is finalised by its holder.
            for (const auto& [sql, held] : connection->second)
                if (!held.inUse)
                    sqlite3_finalize(held.statement);
            kept.free.erase(connection);
        }
    }
    // sqlite3_close_v2 defers the close while statements remain unfinalised, so holders of
    // statements in use can still finish with them.
    sqlite3_close_v2(db);
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : connection(db) {
    statement = TakeKept(db, sql);
    if (!statement)
        Keep(sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr));
}

SqliteStatement::~SqliteStatement() {
    // Only a statement whose every call succeeded is handed back for reuse.
    if (status == SQLITE_OK && statement)
        ReturnKept(connection, statement);
    else
        DropKept(connection, statement);
}

void SqliteStatement::Keep(int code) {
    // The first failure is kept; later codes never overwrite it.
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
    // A zero-length zeroblob makes the column an empty blob rather than NULL, even when data is
    // null.
    if (size == 0)
        Keep(sqlite3_bind_zeroblob(statement, index, 0));
    else
        Keep(sqlite3_bind_blob64(statement, index, data, size, SQLITE_TRANSIENT));
    return *this;
}

int SqliteStatement::Step() {
    if (status != SQLITE_OK)
        return status;
    // Success is SQLITE_ROW or SQLITE_DONE, both of which ResultFromSqlite maps to ERROR_SUCCESS.
    return sqlite3_step(statement);
}

int64_t SqliteStatement::ColumnInt(int column) const {
    return sqlite3_column_int64(statement, column);
}

std::string SqliteStatement::ColumnBytes(int column) const {
    const void* bytes = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    // A NULL column and an empty blob both read as an empty string.
    if (bytes == nullptr || size <= 0)
        return {};
    return std::string(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

}  // namespace kes::registry
