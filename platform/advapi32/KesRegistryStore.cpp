#include "KesSqliteRegistryStore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "KesMachine.h"
#include "KesRegistryNames.h"
#include "KesSqliteJoinedWrites.h"
#include "KesSqliteStatement.h"
#include "KesThreadWait.h"

namespace kes::registry {
namespace {

constexpr int kBusyTimeoutMs = 30000;
constexpr int kSchemaVersion = 1;
constexpr DWORD kRowsPerUpsert = 16;

// Sets rows values of one key; an existing value keeps its name's spelling
// and its place in the order, as each row sees the rows before it.
std::string UpsertSql(DWORD rows) {
    std::string sql = "INSERT INTO vals(key, name, type, data) VALUES";
    for (DWORD row = 0; row < rows; ++row)
        sql += row == 0 ? " (?, ?, ?, ?)" : ", (?, ?, ?, ?)";
    return sql + " ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data";
}

int CompareCollated(void*, int sizeA, const void* a, int sizeB, const void* b) {
    return CompareNames(std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
                        std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
}

// The roots take the first ids, in the order of their predefined handles.
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                      "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
constexpr KeyId kLocalMachineId = 3;

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE KES_WIN1252_NOCASE,"
    " class TEXT NOT NULL DEFAULT '',"
    " written INTEGER NOT NULL,"
    " UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS vals("
    " key INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE KES_WIN1252_NOCASE,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " PRIMARY KEY(key, name));";

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// SQLite asks this each time the store is locked by another connection.
// Without a wait procedure the thread waits up to kBusyTimeoutMs; with one,
// for as long as the procedure lets it, which may let the thread's window
// messages through meanwhile.
int WaitForTheStore(void* /*unused*/, int attempt) {
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point started;
    thread_local DWORD lastAsked = 0;
    if (attempt == 0) {
        started = Clock::now();
        lastAsked = 0;
    }
    const auto waited = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    if (!kes::kernel32::HasWaitProc()) {
        if (waited >= static_cast<DWORD>(kBusyTimeoutMs))
            return 0;
    } else if (waited - lastAsked >= kes::kernel32::kWaitSliceMs) {
        lastAsked = waited;
        if (!kes::kernel32::WaitGoesOn("the registry", waited))
            return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + attempt, 10)));
    return 1;
}

}  // namespace

LONG SqliteRegistryStore::Open(const std::filesystem::path& path, bool create,
                         std::unique_ptr<RegistryStore>& store) {
    StoreIdentity identity;
    if (!IdentifyStore(path.string(), identity)) {
        if (!create)
            return ERROR_KEY_DELETED;
        if (const LONG made = CreateStore(path); made != ERROR_SUCCESS)
            return made;
        if (!IdentifyStore(path.string(), identity))
            return ERROR_KEY_DELETED;
    }
    if (sqlite3* idle = TakeIdleConnection(identity)) {
        std::unique_ptr<SqliteRegistryStore> kept(new SqliteRegistryStore(idle));
        kept->identity = identity;
        kept->reusable = true;
        store = std::move(kept);
        return ERROR_SUCCESS;
    }

    std::unique_ptr<SqliteRegistryStore> opening;
    if (const LONG opened = Connect(path, false, opening); opened != ERROR_SUCCESS)
        return opened == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : opened;
    int64_t version = 0;
    if (const LONG read = opening->ReadSchemaVersion(version); read != ERROR_SUCCESS)
        return read;
    if (version != kSchemaVersion)
        return ERROR_REGISTRY_CORRUPT;
    if (const LONG checked = opening->CheckOnce(identity); checked != ERROR_SUCCESS)
        return checked;
    opening->identity = identity;
    opening->reusable = true;
    store = std::move(opening);
    return ERROR_SUCCESS;
}

SqliteRegistryStore::~SqliteRegistryStore() {
    // Whatever this call waited for is over, one way or the other.
    kes::kernel32::WaitEnded();
    Rollback();
    if (reusable && sqlite3_get_autocommit(db))
        KeepIdleConnection(identity, db);
    else
        CloseConnection(db);
}

LONG SqliteRegistryStore::Connect(const std::filesystem::path& path, bool create,
                            std::unique_ptr<SqliteRegistryStore>& store) {
    sqlite3* connection = nullptr;
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
    const int opened = sqlite3_open_v2(path.c_str(), &connection, flags, JoinedWritesVfs());
    std::unique_ptr<SqliteRegistryStore> connecting(new SqliteRegistryStore(connection));
    if (opened != SQLITE_OK)
        return (opened & 0xFF) == SQLITE_CANTOPEN ? ERROR_FILE_NOT_FOUND : ResultFromSqlite(opened);
    sqlite3_extended_result_codes(connection, 1);
    sqlite3_busy_handler(connection, WaitForTheStore, nullptr);
    const int collation = sqlite3_create_collation_v2(connection, "KES_WIN1252_NOCASE", SQLITE_UTF8,
                                                      nullptr, CompareCollated, nullptr);
    if (collation != SQLITE_OK)
        return ResultFromSqlite(collation);
    // With the write-ahead log, a crash between two writes cannot corrupt the
    // store even without a sync on every commit.
    if (const LONG result = connecting->Execute("PRAGMA synchronous=NORMAL");
        result != ERROR_SUCCESS)
        return result;
    // Each checkpoint syncs the log and the store, milliseconds each: an
    // install of many small files, one value each, spent a tenth of its time
    // in the checkpoints of every thousand pages. The log may now grow to
    // 10,000 pages between two (10 MiB at the 1 KiB pages of a store made
    // now); a crash of the process loses nothing of it, a power cut what the
    // last sync had not reached, as before.
    if (const LONG result = connecting->Execute("PRAGMA wal_autocheckpoint=10000");
        result != ERROR_SUCCESS)
        return result;
    // The log is kept between runs, emptied: the last connection to close
    // still copies it into the store, syncs the store and then truncates the
    // log to nothing, so no frame is left in it; the next run neither
    // creates it again nor syncs the folder for it.
    // A store being built under a name of its own leaves nothing beside it.
    if (!create) {
        int persist = 1;
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        if (const LONG result = connecting->Execute("PRAGMA journal_size_limit=0");
            result != ERROR_SUCCESS)
            return result;
    }
    store = std::move(connecting);
    return ERROR_SUCCESS;
}

// A new store is built complete under a name of its own and then linked into
// place, so that no process ever sees one half set up; when several create
// it at once, the first link wins and the others use that store.
LONG SqliteRegistryStore::CreateStore(const std::filesystem::path& path) {
    static std::atomic<unsigned> made{0};
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return ERROR_REGISTRY_IO_FAILED;
    std::filesystem::path building = path;
    building += ".new-" + std::to_string(getpid()) + "-" + std::to_string(++made);
    std::filesystem::remove(building, error);
    {
        std::unique_ptr<SqliteRegistryStore> store;
        LONG result = Connect(building, true, store);
        if (result == ERROR_SUCCESS)
            result = store->Initialise();
        if (result != ERROR_SUCCESS) {
            store.reset();
            std::filesystem::remove(building, error);
            return result;
        }
    }  // closing checkpoints the log into the file
    std::filesystem::create_hard_link(building, path, error);
    const bool linked = !error || error == std::errc::file_exists;
    std::filesystem::remove(building, error);
    return linked ? ERROR_SUCCESS : ERROR_REGISTRY_IO_FAILED;
}

LONG SqliteRegistryStore::Execute(const char* sql) {
    return ResultFromSqlite(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

LONG SqliteRegistryStore::ReadSchemaVersion(int64_t& version) {
    SqliteStatement read(db, "PRAGMA user_version");
    const int step = read.Step();
    if (step != SQLITE_ROW)
        return ResultFromSqlite(step == SQLITE_DONE ? SQLITE_CORRUPT : step);
    version = read.ColumnInt(0);
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::CheckOnce(const StoreIdentity& file) {
    static std::mutex lock;
    static std::set<std::pair<dev_t, ino_t>> checked;
    const std::pair key{file.device, file.inode};
    {
        const std::lock_guard guard(lock);
        if (checked.count(key))
            return ERROR_SUCCESS;
    }
    SqliteStatement check(db, "PRAGMA quick_check(1)");
    const int step = check.Step();
    if (step != SQLITE_ROW)
        return ResultFromSqlite(step == SQLITE_DONE ? SQLITE_CORRUPT : step);
    if (check.ColumnBytes(0) != "ok")
        return ERROR_REGISTRY_CORRUPT;
    const std::lock_guard guard(lock);
    checked.insert(key);
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::Initialise() {
    // Small pages: a commit logs every page it changed whole, with a checksum
    // over each, and a registry's rows are a few dozen bytes. Setting one
    // value, as an install does for each file, logs two pages.
    if (const LONG result = Execute("PRAGMA page_size=1024"); result != ERROR_SUCCESS)
        return result;
    if (const LONG result = Execute("PRAGMA journal_mode=WAL"); result != ERROR_SUCCESS)
        return result;
    StoreTransaction transaction(*this, true);
    if (transaction.Result() != ERROR_SUCCESS)
        return transaction.Result();
    if (const LONG result = Execute(kSchema); result != ERROR_SUCCESS)
        return result;
    KeyId id = 0;
    for (const char* root : kRootNames) {
        SqliteStatement insert(db,
                               "INSERT INTO keys(id, parent, name, written) VALUES(?, 0, ?, ?)");
        insert.Bind(1, ++id).BindText(2, root).Bind(3, Now());
        if (const int step = insert.Step(); step != SQLITE_DONE)
            return ResultFromSqlite(step);
    }

    // What a new Windows machine has and the setup relies on.
    KeyId key = kLocalMachineId;
    for (const char* name : {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"}) {
        if (const LONG result = AddSubkey(key, name, "", key); result != ERROR_SUCCESS)
            return result;
    }
    KeyId uninstall = 0;
    if (const LONG result = AddSubkey(key, "UnInstall", "", uninstall); result != ERROR_SUCCESS)
        return result;
    static const char programFiles[] = "C:\\Program Files";
    const KesRegValue programFilesDir{"ProgramFilesDir", REG_SZ,
                                      reinterpret_cast<const BYTE*>(programFiles),
                                      sizeof programFiles};
    const LONG valueSet = SetValues(key, &programFilesDir, 1);
    if (valueSet != ERROR_SUCCESS)
        return valueSet;

    if (const LONG result = Execute("PRAGMA user_version=1"); result != ERROR_SUCCESS)
        return result;
    return transaction.Commit();
}

LONG SqliteRegistryStore::Begin(bool write) {
    return Step(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

LONG SqliteRegistryStore::Commit() {
    const LONG result = Step("COMMIT");
    if (result != ERROR_SUCCESS)
        Rollback();
    return result;
}

void SqliteRegistryStore::Rollback() {
    if (!sqlite3_get_autocommit(db))
        Step("ROLLBACK");
}

LONG SqliteRegistryStore::Step(const char* sql) {
    SqliteStatement statement(db, sql);
    return ResultFromSqlite(statement.Step());
}

LONG SqliteRegistryStore::FindSubkey(KeyId parent, std::string_view name, KeyId& child) {
    SqliteStatement find(db, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    find.Bind(1, parent).BindText(2, name);
    const int step = find.Step();
    if (step == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (step != SQLITE_ROW)
        return ResultFromSqlite(step);
    child = find.ColumnInt(0);
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::AddSubkey(KeyId parent, std::string_view name, std::string_view className,
                              KeyId& child) {
    SqliteStatement insert(db, "INSERT INTO keys(parent, name, class, written) VALUES(?, ?, ?, ?)");
    insert.Bind(1, parent).BindText(2, name).BindText(3, className).Bind(4, Now());
    if (const int step = insert.Step(); step != SQLITE_DONE)
        return ResultFromSqlite(step);
    child = sqlite3_last_insert_rowid(db);
    return Touch(parent);
}

LONG SqliteRegistryStore::Touch(KeyId key) {
    // Unchanged within the second: the key's page need not be written again.
    SqliteStatement touch(db, "UPDATE keys SET written = ?1 WHERE id = ?2 AND written <> ?1");
    touch.Bind(1, Now()).Bind(2, key);
    return ResultFromSqlite(touch.Step());
}

LONG SqliteRegistryStore::CheckKey(KeyId key) {
    SqliteStatement check(db, "SELECT 1 FROM keys WHERE id = ?");
    check.Bind(1, key);
    const int step = check.Step();
    if (step == SQLITE_ROW)
        return ERROR_SUCCESS;
    return step == SQLITE_DONE ? ERROR_KEY_DELETED : ResultFromSqlite(step);
}

LONG SqliteRegistryStore::SubkeyAt(KeyId parent, DWORD index, SubkeyRecord& record) {
    SqliteStatement at(db,
                       "SELECT name, class, written FROM keys WHERE parent = ? "
                       "ORDER BY name LIMIT 1 OFFSET ?");
    at.Bind(1, parent).Bind(2, index);
    const int step = at.Step();
    if (step == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (step != SQLITE_ROW)
        return ResultFromSqlite(step);
    record.name = at.ColumnBytes(0);
    record.className = at.ColumnBytes(1);
    record.writtenSeconds = at.ColumnInt(2);
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::Subkeys(KeyId parent, std::vector<SubkeyRecord>& records) {
    SqliteStatement all(db,
                        "SELECT id, name, class, written FROM keys WHERE parent = ? "
                        "ORDER BY name");
    all.Bind(1, parent);
    int step;
    while ((step = all.Step()) == SQLITE_ROW) {
        SubkeyRecord& record = records.emplace_back();
        record.id = all.ColumnInt(0);
        record.name = all.ColumnBytes(1);
        record.className = all.ColumnBytes(2);
        record.writtenSeconds = all.ColumnInt(3);
    }
    return step == SQLITE_DONE ? ERROR_SUCCESS : ResultFromSqlite(step);
}

LONG SqliteRegistryStore::GetValue(KeyId key, std::string_view name, ValueRecord& value) {
    SqliteStatement get(db, "SELECT name, type, data FROM vals WHERE key = ? AND name = ?");
    get.Bind(1, key).BindText(2, name);
    const int step = get.Step();
    if (step == SQLITE_DONE)
        return ERROR_FILE_NOT_FOUND;
    if (step != SQLITE_ROW)
        return ResultFromSqlite(step);
    value.name = get.ColumnBytes(0);
    value.type = static_cast<DWORD>(get.ColumnInt(1));
    value.data = get.ColumnBytes(2);
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::Upsert(KeyId key, const KesRegValue* values, DWORD count) {
    // Values set together go in as rows of one statement, which pays for its
    // own run once for all of them.
    static const std::string kSeveral = UpsertSql(kRowsPerUpsert);
    static const std::string kOne = UpsertSql(1);
    while (count > 0) {
        const DWORD rows = count >= kRowsPerUpsert ? kRowsPerUpsert : 1;
        SqliteStatement set(db, rows == 1 ? kOne.c_str() : kSeveral.c_str());
        for (DWORD row = 0; row < rows; ++row) {
            const KesRegValue& value = values[row];
            const int first = static_cast<int>(row) * 4 + 1;
            set.Bind(first, key)
                .BindText(first + 1, value.name ? value.name : "")
                .Bind(first + 2, value.type)
                .BindBlob(first + 3, value.data, value.size);
        }
        if (const int step = set.Step(); step != SQLITE_DONE)
            return ResultFromSqlite(step);
        values += rows;
        count -= rows;
    }
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::SetValues(KeyId key, const KesRegValue* values, DWORD count) {
    if (count == 0)
        return ERROR_SUCCESS;
    if (const LONG set = Upsert(key, values, count); set != ERROR_SUCCESS)
        return set;
    return Touch(key);
}

LONG SqliteRegistryStore::ValueAt(KeyId key, DWORD index, ValueRecord& value) {
    SqliteStatement at(db,
                       "SELECT name, type, data FROM vals WHERE key = ? "
                       "ORDER BY rowid LIMIT 1 OFFSET ?");
    at.Bind(1, key).Bind(2, index);
    const int step = at.Step();
    if (step == SQLITE_DONE)
        return ERROR_NO_MORE_ITEMS;
    if (step != SQLITE_ROW)
        return ResultFromSqlite(step);
    value.name = at.ColumnBytes(0);
    value.type = static_cast<DWORD>(at.ColumnInt(1));
    value.data = at.ColumnBytes(2);
    return ERROR_SUCCESS;
}

LONG SqliteRegistryStore::Values(KeyId key, std::vector<ValueRecord>& values) {
    SqliteStatement all(db, "SELECT name, type, data FROM vals WHERE key = ? ORDER BY rowid");
    all.Bind(1, key);
    int step;
    while ((step = all.Step()) == SQLITE_ROW) {
        ValueRecord& value = values.emplace_back();
        value.name = all.ColumnBytes(0);
        value.type = static_cast<DWORD>(all.ColumnInt(1));
        value.data = all.ColumnBytes(2);
    }
    return step == SQLITE_DONE ? ERROR_SUCCESS : ResultFromSqlite(step);
}

LONG SqliteRegistryStore::DeleteValue(KeyId key, std::string_view name) {
    SqliteStatement remove(db, "DELETE FROM vals WHERE key = ? AND name = ?");
    remove.Bind(1, key).BindText(2, name);
    if (const int step = remove.Step(); step != SQLITE_DONE)
        return ResultFromSqlite(step);
    if (sqlite3_changes(db) == 0)
        return ERROR_FILE_NOT_FOUND;
    return Touch(key);
}

LONG SqliteRegistryStore::DeleteKey(KeyId parent, KeyId key) {
    SqliteStatement child(db, "SELECT 1 FROM keys WHERE parent = ? LIMIT 1");
    child.Bind(1, key);
    if (const int step = child.Step(); step != SQLITE_DONE)
        return step == SQLITE_ROW ? ERROR_ACCESS_DENIED : ResultFromSqlite(step);
    SqliteStatement values(db, "DELETE FROM vals WHERE key = ?");
    values.Bind(1, key);
    if (const int step = values.Step(); step != SQLITE_DONE)
        return ResultFromSqlite(step);
    SqliteStatement remove(db, "DELETE FROM keys WHERE id = ?");
    remove.Bind(1, key);
    if (const int step = remove.Step(); step != SQLITE_DONE)
        return ResultFromSqlite(step);
    return Touch(parent);
}

}  // namespace kes::registry
