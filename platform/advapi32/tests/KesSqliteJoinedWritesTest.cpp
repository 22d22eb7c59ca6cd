#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "KesSqliteJoinedWrites.h"
#include "KesTestMachine.h"

namespace {

class SqliteJoinedWrites : public KesTestMachine {
protected:
    sqlite3* Open(const char* vfs, const char* name = "joined.db") {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((root / name).c_str(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
                  SQLITE_OK);
        return db;
    }
    // What a process starting after a crash at this moment would find: the
    // store and its log as they are on disk, read back from the log's frames.
    std::string AfterACrash(const std::string& sql) {
        namespace fs = std::filesystem;
        for (const char* suffix : {"", "-wal"}) {
            fs::remove(root / (std::string("copy.db") + suffix));
            fs::copy_file(root / (std::string("joined.db") + suffix),
                          root / (std::string("copy.db") + suffix));
        }
        sqlite3* copy = Open(nullptr, "copy.db");
        const std::string text = Text(copy, "PRAGMA integrity_check") + " " + Text(copy, sql);
        sqlite3_close(copy);
        return text;
    }
    static void Run(sqlite3* db, const std::string& sql) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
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

// A row's text in SQL: size copies of one letter.
std::string RowText(int size, char letter) {
    return "substr(replace(hex(zeroblob(" + std::to_string(size) + ")), '00', '" + letter +
           "'), 1, " + std::to_string(size) + ")";
}

}  // namespace

// Commits of every size, through log restarts, checkpoints and a rolled back
// transaction that wrote frames before its end, are seen by a connection of
// the plain VFS right after each commit, before the writer does anything
// else, and are found whole in the log by a process recovering from a crash.
TEST_F(SqliteJoinedWrites, EveryCommitIsInTheLogOnceItIsVisible) {
    ASSERT_NE(kes::registry::JoinedWritesVfs(), nullptr);
    sqlite3* writer = Open(kes::registry::JoinedWritesVfs());
    // As the registry's: no sync at a commit, so nothing but the commit itself writes what is held.
    Run(writer,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=40;"
        "CREATE TABLE t(id INTEGER PRIMARY KEY, data TEXT NOT NULL)");
    sqlite3* reader = Open(nullptr);
    const std::string digest =
        "SELECT total(length(data) * unicode(data)) || ':' || count(*) FROM t";
    std::vector<std::pair<int, char>> rows;  // by id - 1: size and letter
    const auto expected = [&] {
        double total = 0;
        for (const auto& [size, letter] : rows)
            total += static_cast<double>(size) * letter;
        return std::to_string(static_cast<long long>(total)) + ".0:" + std::to_string(rows.size());
    };
    for (int id = 1; id <= 300; ++id) {
        // Small rows, rows of several pages, and updates of many pages at once.
        const int size = id % 7 == 0 ? 20000 : id * 13;
        rows.emplace_back(size, static_cast<char>('A' + id % 26));
        Run(writer, "INSERT INTO t(data) VALUES(" + RowText(size, rows.back().second) + ")");
        if (id % 50 == 0) {
            Run(writer, "UPDATE t SET data = lower(data) WHERE id % 3 = 0");
            for (size_t at = 2; at < rows.size(); at += 3)
                rows[at].second = static_cast<char>(std::tolower(rows[at].second));
        }
        ASSERT_EQ(Text(reader, digest), expected()) << id;
        if (id % 25 == 0) {
            ASSERT_EQ(AfterACrash(digest), "ok " + expected()) << id;
        }
    }
    // Too big for the cache: frames are written before the end, then rolled back.
    Run(writer,
        "PRAGMA cache_size=8; BEGIN; INSERT INTO t(data) SELECT upper(data) FROM t; ROLLBACK;"
        "INSERT INTO t(data) VALUES('Z')");
    rows.emplace_back(1, 'Z');
    EXPECT_EQ(Text(reader, digest), expected());
    EXPECT_EQ(AfterACrash(digest), "ok " + expected());
    EXPECT_EQ(Text(reader, "PRAGMA integrity_check"), "ok");
    sqlite3_close(reader);
    sqlite3_close(writer);

    sqlite3* plain = Open(nullptr);
    EXPECT_EQ(Text(plain, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Text(plain, digest), expected());
    sqlite3_close(plain);
}
