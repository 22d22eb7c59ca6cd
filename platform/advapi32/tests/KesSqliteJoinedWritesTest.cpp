#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "KesSqliteJoinedWrites.h"
#include "KesTestMachine.h"

namespace {

class SqliteJoinedWrites : public KesTestMachine {
protected:
    sqlite3* Open(const char* vfs, const char* name = "joined.db") {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((root / name).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
                  SQLITE_OK);
        return db;
    }
    // What a process starting after a crash at this moment would find: the
    // store and its log as they are on disk, read back from the log's frames.
    std::string AfterACrash(const std::string& sql) {
        namespace fs = std::filesystem;
        for (const char* suffix : {"", "-wal"}) {
            fs::remove(root / (std::string("copy.db") + suffix));
            fs::copy_file(root / (std::string("joined.db") + suffix), root / (std::string("copy.db") + suffix));
        }
        sqlite3* copy = Open(nullptr, "copy.db");
        const std::string text = Text(copy, "PRAGMA integrity_check") + " " + Text(copy, sql);
        sqlite3_close(copy);
        return text;
    }
    static void Run(sqlite3* db, const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
    static std::string Text(sqlite3* db, const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        std::string text;
        if (sqlite3_step(statement) == SQLITE_ROW)
            text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return text;
    }
};

}  // namespace

// Commits of every size, through log restarts and checkpoints, are seen by
// a connection of the plain VFS while the log is live, and are found whole in
// the log by a process recovering from a crash.
TEST_F(SqliteJoinedWrites, WhatIsWrittenIsReadThroughThePlainVfsAtEveryStep) {
    ASSERT_NE(kes::registry::JoinedWritesVfs(), nullptr);
    sqlite3* writer = Open(kes::registry::JoinedWritesVfs());
    Run(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=40;"
                "CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    sqlite3* reader = Open(nullptr);
    std::string expected = "0";
    for (int row = 1; row <= 300; ++row) {
        // Small rows, rows of several pages, and rows that change many pages at once.
        const int size = row % 7 == 0 ? 20000 : row * 13;
        Run(writer, "INSERT INTO t(data) VALUES(randomblob(" + std::to_string(size) + "))");
        if (row % 50 == 0) Run(writer, "UPDATE t SET data = randomblob(length(data)) WHERE id % 3 = 0");
        expected = Text(writer, "SELECT sum(length(data)) || ':' || count(*) FROM t");
        ASSERT_EQ(Text(reader, "SELECT sum(length(data)) || ':' || count(*) FROM t"), expected) << row;
        if (row % 25 == 0) {
            ASSERT_EQ(AfterACrash("SELECT sum(length(data)) || ':' || count(*) FROM t"), "ok " + expected) << row;
        }
    }
    EXPECT_EQ(Text(reader, "PRAGMA integrity_check"), "ok");
    sqlite3_close(reader);
    sqlite3_close(writer);

    sqlite3* plain = Open(nullptr);
    EXPECT_EQ(Text(plain, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Text(plain, "SELECT sum(length(data)) || ':' || count(*) FROM t"), expected);
    sqlite3_close(plain);
}
