#include "KesSqliteStatement.h"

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

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    Keep(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr));
}

SqliteStatement::~SqliteStatement() {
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
