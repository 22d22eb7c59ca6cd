// Several processes share one machine's store: what one writes the next
// reads, a writer waits for another's lock instead of failing, readers are
// not held up by a writer, and a damaged store is refused, not replaced.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KesRegistryStore.h"
#include "KesRegistryTestSupport.h"
#include "KesTestProcess.h"

namespace {

using namespace std::string_literals;

// Runs body in a child process; its return value is the exit status.
// Runs body in a child process that ends as a program does: its registry
// connections are closed on the way out.
template <typename Body>
pid_t SpawnEnding(Body body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        std::exit(body());
    return child;
}

class RegistryProcesses : public KesTestMachine {};

TEST_F(RegistryProcesses, ValueWrittenByOneProcessIsReadByTheOther) {
    ASSERT_EQ(WriteMachineText("SOFTWARE\\Shared", "From", "parent"), ERROR_SUCCESS);
    const pid_t child = KesSpawn([] {
        if (ReadMachineValue("SOFTWARE\\Shared", "From") != StoredValue{REG_SZ, "parent\0"s})
            return 1;
        return WriteMachineText("SOFTWARE\\Shared", "From", "child") == ERROR_SUCCESS ? 0 : 2;
    });
    ASSERT_EQ(KesExitStatus(child), 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "From"), (StoredValue{REG_SZ, "child\0"s}));
}

// Several setups started at once on a new machine: each sets the store up
// or waits for the one that does, and every write lands.
TEST_F(RegistryProcesses, ProcessesStartingOnANewMachineShareOneStore) {
    std::vector<pid_t> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(KesSpawn([i] {
            const std::string name = "P" + std::to_string(i);
            return WriteMachineText("SOFTWARE\\Shared", name.c_str(), name) == ERROR_SUCCESS ? 0
                                                                                             : 1;
        }));
    }
    for (const pid_t child : children)
        EXPECT_EQ(KesExitStatus(child), 0);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "P" + std::to_string(i);
        EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", name.c_str()),
                  (StoredValue{REG_SZ, name + '\0'}));
    }
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir"),
              (StoredValue{REG_SZ, "C:\\Program Files\0"s}));
}

// A child that takes the store's write lock, says "L" on the pipe, holds the
// lock for holdMs and, when asked, says "R" just before it lets go.
pid_t SpawnStoreHolder(const int pipeEnds[2], int holdMs, bool sayReleased) {
    const std::string store = kes::registry::StorePath().string();
    return KesSpawn([&] {
        close(pipeEnds[0]);
        sqlite3* db = nullptr;
        if (sqlite3_open(store.c_str(), &db) != SQLITE_OK ||
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 1;
        if (write(pipeEnds[1], "L", 1) != 1)
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        if (sayReleased && write(pipeEnds[1], "R", 1) != 1)
            return 3;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return 0;
    });
}

// The child takes the store's write lock, tells the parent, holds the lock a
// while, and says "released" on the pipe just before it lets go.
TEST_F(RegistryProcesses, WriterWaitsForAnotherProcessHoldingTheLock) {
    ASSERT_EQ(WriteMachineText("SOFTWARE\\Shared", "Before", "x"), ERROR_SUCCESS);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t holder = SpawnStoreHolder(pipeEnds, 500, true);
    close(pipeEnds[1]);
    char signal = 0;
    ASSERT_EQ(read(pipeEnds[0], &signal, 1), 1);
    ASSERT_EQ(signal, 'L');
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);

    // Reading goes on while the lock is held.
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "Before"), (StoredValue{REG_SZ, "x\0"s}));
    EXPECT_EQ(read(pipeEnds[0], &signal, 1), -1) << "the reader waited for the writer";

    EXPECT_EQ(WriteMachineText("SOFTWARE\\Shared", "After", "y"), ERROR_SUCCESS);
    EXPECT_EQ(read(pipeEnds[0], &signal, 1), 1) << "the write went ahead under the lock";
    EXPECT_EQ(signal, 'R');
    close(pipeEnds[0]);
    EXPECT_EQ(KesExitStatus(holder), 0);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "After"), (StoredValue{REG_SZ, "y\0"s}));
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "Before"), (StoredValue{REG_SZ, "x\0"s}));
}

struct WaitLog {
    std::vector<std::string> reasons;
    size_t giveUpAfter = 1000;
};

BOOL LogWait(LPCSTR reason, DWORD /*waitedMs*/, LPVOID context) {
    auto& log = *static_cast<WaitLog*>(context);
    log.reasons.push_back(reason ? reason : "(over)");
    return log.reasons.size() < log.giveUpAfter;
}

// A writer held up by another process asks the thread's wait procedure as it
// waits (a setup lets its window's messages through then), for as long as
// the procedure lets it, past the time a caller without one waits.
TEST_F(RegistryProcesses, WriterWaitingForTheStoreAsksTheWaitProcedure) {
    ASSERT_EQ(WriteMachineText("SOFTWARE\\Shared", "Before", "x"), ERROR_SUCCESS);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t holder = SpawnStoreHolder(pipeEnds, 600, false);
    close(pipeEnds[1]);
    char signal = 0;
    ASSERT_EQ(read(pipeEnds[0], &signal, 1), 1);

    WaitLog givingUp{{}, 2};
    KesSetWaitProc(LogWait, &givingUp, nullptr);
    EXPECT_EQ(WriteMachineText("SOFTWARE\\Shared", "GivenUp", "y"), ERROR_LOCK_VIOLATION);
    EXPECT_EQ(givingUp.reasons,
              (std::vector<std::string>{"the registry", "the registry", "(over)"}));

    WaitLog patient;
    KesSetWaitProc(LogWait, &patient, nullptr);
    EXPECT_EQ(WriteMachineText("SOFTWARE\\Shared", "After", "z"), ERROR_SUCCESS);
    KesSetWaitProc(nullptr, nullptr, nullptr);
    ASSERT_GE(patient.reasons.size(), 2u);
    EXPECT_EQ(patient.reasons.front(), "the registry");
    EXPECT_EQ(patient.reasons.back(), "(over)");
    EXPECT_EQ(KesExitStatus(holder), 0);
    close(pipeEnds[0]);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "After"), (StoredValue{REG_SZ, "z\0"s}));
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\Shared", "GivenUp").has_value());
}

TEST_F(RegistryProcesses, StoreKeepsAWriteAheadLog) {
    ASSERT_EQ(WriteMachineText("SOFTWARE\\Shared", "V", "x"), ERROR_SUCCESS);
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(kes::registry::StorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

// The last program to close the store copies the log into it and leaves the
// log beside it empty: nothing in it can be replayed into another store.
TEST_F(RegistryProcesses, LastProgramOutLeavesTheLogEmpty) {
    const auto store = kes::registry::StorePath();
    auto log = store;
    log += "-wal";
    const auto write = [](const char* name) {
        return SpawnEnding([name] {
            return WriteMachineText("SOFTWARE\\Shared", name, name) == ERROR_SUCCESS ? 0 : 1;
        });
    };
    ASSERT_EQ(KesExitStatus(write("First")), 0);
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::file_size(log), 0u);

    // A store put in place of this one, with the emptied log and the shared
    // index of the later writes beside it, opens as it was saved.
    const auto saved = root / "saved.db";
    std::filesystem::copy_file(store, saved);
    ASSERT_EQ(KesExitStatus(write("Second")), 0);
    EXPECT_EQ(std::filesystem::file_size(log), 0u);
    std::filesystem::rename(saved, store);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "First"), (StoredValue{REG_SZ, "First\0"s}));
    EXPECT_FALSE(ReadMachineValue("SOFTWARE\\Shared", "Second").has_value());
    ASSERT_EQ(WriteMachineText("SOFTWARE\\Shared", "Third", "Third"), ERROR_SUCCESS);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Shared", "Third"), (StoredValue{REG_SZ, "Third\0"s}));
}

TEST_F(RegistryProcesses, DamagedStoreIsRefusedAndKept) {
    const std::string garbage(4096, '\x5A');
    KesWriteHostFile(kes::registry::StorePath(), garbage);

    HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x5EED));
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\New", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    const BYTE one[] = "1";
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "V", 0, REG_SZ, one, sizeof one),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(KesReadHostFile(kes::registry::StorePath()), garbage);
}

// A handle keeps to the machine it was opened on; when that machine's store
// is gone, its keys are reported deleted rather than recreated.
TEST_F(RegistryProcesses, HandleOutlivingItsStoreReportsTheKeyDeleted) {
    ScopedKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Gone", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key.key, nullptr),
              ERROR_SUCCESS);
    const auto store = kes::registry::StorePath();
    std::filesystem::remove(store);
    const BYTE one[] = "1";
    EXPECT_EQ(RegSetValueExA(key.key, "V", 0, REG_SZ, one, sizeof one), ERROR_KEY_DELETED);
    EXPECT_FALSE(std::filesystem::exists(store));
}

}  // namespace
