// Mutexes: ownership per thread with recursion, time-outs, and named mutexes
// shared by separate processes, which must never lose an update made under
// them and must learn of an owner that died holding one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesTestProcess.h"

namespace {

// Put into the last error before a call, so a later check sees only a value the call itself set.
constexpr DWORD kSentinel = 0xDEADBEEF;

class Mutexes : public KesTestMachine {};

TEST_F(Mutexes, OwnerTakesItAgainAndReleasesOncePerWait) {
    SetLastError(kSentinel);
    // Created owned, so this thread already holds it once.
    const HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    // The wait raises the count to two, so two releases succeed and a third fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    SetLastError(kSentinel);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(CloseHandle(mutex));
    // Once closed, the handle cannot be closed again.
    EXPECT_FALSE(CloseHandle(mutex));
}

TEST_F(Mutexes, OtherThreadsWaitTimeOutAndCannotRelease) {
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Kes\\Threads");
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    DWORD waited = kSentinel;
    BOOL released = TRUE;
    DWORD releaseError = kSentinel;
    // Ownership is per thread, so the other thread's 30 ms wait times out and its release fails.
    std::thread([&] {
        waited = WaitForSingleObject(mutex, 30);
        released = ReleaseMutex(mutex);
        releaseError = GetLastError();
    }).join();
    EXPECT_EQ(waited, WAIT_TIMEOUT);
    EXPECT_FALSE(released);
    EXPECT_EQ(releaseError, static_cast<DWORD>(ERROR_NOT_OWNER));

    // A second handle to the same name is the same mutex, held by this thread.
    SetLastError(kSentinel);
    const HANDLE again = CreateMutexA(nullptr, TRUE, "Kes\\Threads");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(again, 0), WAIT_OBJECT_0);
    std::atomic<bool> taken = false;
    std::thread other([&] {
        taken = WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0;
        ReleaseMutex(mutex);
    });
    // One release per handle: after the first the mutex is still held and the other thread still
    // blocked; only the second frees it.
    EXPECT_TRUE(ReleaseMutex(again));
    EXPECT_FALSE(taken);
    EXPECT_TRUE(ReleaseMutex(mutex));
    other.join();
    EXPECT_TRUE(taken);
    CloseHandle(again);
    CloseHandle(mutex);
}

TEST_F(Mutexes, WrongHandlesAreRefused) {
    const HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777));
    SetLastError(kSentinel);
    // A handle that names no object fails both the wait and the release with ERROR_INVALID_HANDLE.
    EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(kSentinel);
    EXPECT_FALSE(ReleaseMutex(bogus));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(kSentinel);
    // MAX_PATH characters plus the terminator is too long for a name.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, std::string(MAX_PATH, 'm').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

// Each process adds to a number kept in a file, read and written back under
// the mutex: with exclusion no addition is lost.
TEST_F(Mutexes, NamedMutexKeepsProcessesApart) {
    constexpr int kProcesses = 6;
    constexpr int kRounds = 60;
    const std::filesystem::path counter = root / "counter";
    KesWriteHostFile(counter, "0");
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(KesSpawn([&] {
            const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Kes\\Counter");
            if (!mutex)
                return 1;
            for (int round = 0; round < kRounds; ++round) {
                if (WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0)
                    return 2;
                // The read and write-back are the step exclusion protects: two processes reading
                // the same value would lose an addition, and the total would fall short of 6 × 60
                // = 360.
                const int value = std::stoi(KesReadHostFile(counter));
                KesWriteHostFile(counter, std::to_string(value + 1));
                if (!ReleaseMutex(mutex))
                    return 3;
            }
            return 0;
        }));
    }
    // A child's exit code tells which step failed: 1 create, 2 wait, 3 release.
    for (const pid_t child : children)
        EXPECT_EQ(KesExitStatus(child), 0);
    EXPECT_EQ(KesReadHostFile(counter), std::to_string(kProcesses * kRounds));
}

TEST_F(Mutexes, OwnerKilledWhileHoldingLeavesItAbandoned) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t owner = KesSpawn([&] {
        const HANDLE mutex = CreateMutexA(nullptr, TRUE, "Kes\\Dies");
        // The byte on the pipe tells the parent the child already holds the mutex.
        if (!mutex || write(ready[1], "L", 1) != 1)
            return 1;
        // pause keeps the child holding it until it is killed.
        pause();
        return 0;
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Kes\\Dies");
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    // After the owner's death the next waiter gets WAIT_ABANDONED and then owns the mutex, so it
    // must release it.
    EXPECT_EQ(WaitForSingleObject(mutex, 5000), WAIT_ABANDONED);
    ASSERT_TRUE(ReleaseMutex(mutex));
    // Released properly, it is an ordinary mutex again.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    close(ready[0]);
    close(ready[1]);
}

struct WaitLog {
    std::vector<std::string> reasons;
    int giveUpAfter = 0;
};

// Returns TRUE to keep waiting: with giveUpAfter 2, the first call (one reason logged) continues
// and the second gives up. A null reason, logged as "(over)", marks the end of the wait.
BOOL LogWait(LPCSTR reason, DWORD /*waitedMs*/, LPVOID context) {
    auto& log = *static_cast<WaitLog*>(context);
    log.reasons.push_back(reason ? reason : "(over)");
    return static_cast<int>(log.reasons.size()) < log.giveUpAfter;
}

// A wait for another process's mutex asks the thread's wait procedure, which
// can give it up; the procedure hears when the wait is over.
TEST_F(Mutexes, WaitAsksTheThreadsWaitProcedure) {
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t owner = KesSpawn([&] {
        const HANDLE mutex = CreateMutexA(nullptr, TRUE, "Kes\\Held");
        char go = 0;
        if (!mutex || write(ready[1], "L", 1) != 1 || read(done[0], &go, 1) != 1)
            return 1;
        // The delay after the go byte lets the waiter call the procedure more than once before the
        // release.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ReleaseMutex(mutex);
        return 0;
    });
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, "Kes\\Held");

    WaitLog log{{}, 2};
    // Starts non-null, so the check shows the call wrote back the previous context, which is none.
    LPVOID previousContext = reinterpret_cast<LPVOID>(1);
    EXPECT_EQ(KesSetWaitProc(LogWait, &log, &previousContext), nullptr);
    EXPECT_EQ(previousContext, nullptr);
    // Once the procedure gives up, even an INFINITE wait ends with WAIT_TIMEOUT.
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_TIMEOUT);
    EXPECT_EQ(log.reasons, (std::vector<std::string>{"Kes\\Held", "Kes\\Held", "(over)"}));

    // A limit of 1000 lets this wait run until the owner releases.
    log = {{}, 1000};
    ASSERT_EQ(write(done[1], "G", 1), 1);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    ASSERT_GE(log.reasons.size(), 2u);
    EXPECT_EQ(log.reasons.front(), "Kes\\Held");
    EXPECT_EQ(log.reasons.back(), "(over)");
    // Clearing the procedure returns the one installed, LogWait.
    EXPECT_EQ(KesSetWaitProc(nullptr, nullptr, nullptr), LogWait);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    EXPECT_EQ(KesExitStatus(owner), 0);
    for (int end : {ready[0], ready[1], done[0], done[1]})
        close(end);
}

}  // namespace
