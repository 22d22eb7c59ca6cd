// A prepared SQLite statement that finalises itself, and the registry result
// that stands for an SQLite failure.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "KesWindows.h"

namespace kes::registry {

// The registry result for an SQLite result code.
LONG ResultFromSqlite(int code);

// Closes a connection with the statements kept for it.
void CloseConnection(sqlite3* db);

// A statement taken from those kept for its connection (the registry runs
// the same few statements for every call), or prepared when none is free;
// it goes back reset when done with.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // SQLITE_OK when the statement was prepared and every bind took.
    int Status() const { return status; }

    SqliteStatement& Bind(int index, int64_t value);
    SqliteStatement& BindText(int index, std::string_view text);
    SqliteStatement& BindBlob(int index, const void* data, size_t size);

    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step();

    int64_t ColumnInt(int column) const;
    std::string ColumnBytes(int column) const;

private:
    void Keep(int code);

    sqlite3* connection;
    sqlite3_stmt* statement = nullptr;
    int status = SQLITE_OK;
};

}  // namespace kes::registry
