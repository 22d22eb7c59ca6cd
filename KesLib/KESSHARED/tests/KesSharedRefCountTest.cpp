// The shared uninstaller's count: raised and lowered from any state the
// registry may be in, and exact when many processes change it at once.
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "KesAdvapi32.h"
#include "KesKernel32.h"
#include "KesSharedRefCount.h"
#include "KesTestMachine.h"
#include "KesTestProcess.h"

namespace {

constexpr const char* kMakerKey = "SOFTWARE\\Quillmoor";

HKEY MakeMakerKey() {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

void StoreCount(DWORD type, const std::string& bytes) {
    const HKEY key = MakeMakerKey();
    EXPECT_EQ(
        RegSetValueExA(key, "UninstRefCount", 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size())),
        ERROR_SUCCESS);
    RegCloseKey(key);
}

std::string Dword(DWORD value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The stored count, when there is one of REG_DWORD type.
std::optional<DWORD> StoredCount() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG read = RegQueryValueExA(key, "UninstRefCount", nullptr, &type,
                                       reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value)
        return std::nullopt;
    return value;
}

class SharedRefCount : public KesTestMachine {};

TEST_F(SharedRefCount, RaiseAndLowerFromEveryStartingState) {
    enum class Start { NoKey, NoValue, Value, TooLong };
    struct Case {
        const char* what;
        Start start;
        DWORD stored;
        DWORD raised;      // the count after a raise
        bool lowers;       // whether a lower succeeds
        DWORD afterLower;  // the count after a lower
    };
    const Case cases[] = {
        {"no maker key", Start::NoKey, 0, 1, false, 0},
        {"key without a count", Start::NoValue, 0, 1, false, 0},
        {"count 0", Start::Value, 0, 1, true, 0},
        {"count 3", Start::Value, 3, 4, true, 2},
        {"a value too long to be a count", Start::TooLong, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool raise : {true, false}) {
            TearDown();
            SetUp();
            if (c.start == Start::NoValue)
                RegCloseKey(MakeMakerKey());
            if (c.start == Start::Value)
                StoreCount(REG_DWORD, Dword(c.stored));
            if (c.start == Start::TooLong)
                StoreCount(REG_BINARY, "12345678");
            if (raise) {
                EXPECT_EQ(KesRaiseSharedRefCount(), c.raised);
                EXPECT_EQ(StoredCount(), c.raised);
            } else {
                DWORD remaining = 0xDEADBEEF;
                EXPECT_EQ(KesLowerSharedRefCount(remaining), c.lowers);
                if (c.lowers) {
                    EXPECT_EQ(remaining, c.afterLower);
                    EXPECT_EQ(StoredCount(), c.afterLower);
                } else {
                    EXPECT_EQ(remaining, 0xDEADBEEFu);
                }
            }
        }
    }
}

// The last uninstall takes the count away, and the maker's key with it unless
// something else lives there.
TEST_F(SharedRefCount, DeletedWithTheMakersKeyWhenNothingElseIsThere) {
    StoreCount(REG_DWORD, Dword(0));
    KesDeleteSharedRefCount();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);

    StoreCount(REG_DWORD, Dword(0));
    const HKEY maker = MakeMakerKey();
    const BYTE other[] = "kept";
    ASSERT_EQ(RegSetValueExA(maker, "Other", 0, REG_SZ, other, sizeof other), ERROR_SUCCESS);
    RegCloseKey(maker);
    KesDeleteSharedRefCount();
    EXPECT_EQ(StoredCount(), std::nullopt);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    KesDeleteSharedRefCount();  // nothing left to delete: no harm
}

// Setups and uninstalls in separate processes, all at once: every raise and
// every lower counts.
TEST_F(SharedRefCount, ProcessesChangingItAtOnceLoseNoChange) {
    constexpr int kRaisers = 5;
    constexpr int kLowerers = 3;
    constexpr int kTimes = 30;
    StoreCount(REG_DWORD, Dword(100));
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kRaisers + kLowerers; ++p) {
        const bool raises = p < kRaisers;
        children.push_back(KesSpawn([raises, &start] {
            // All start together when the parent closes the pipe.
            close(start[1]);
            char go = 0;
            if (read(start[0], &go, 1) != 0)
                return 2;
            for (int i = 0; i < kTimes; ++i) {
                DWORD remaining = 0;
                if (raises ? KesRaiseSharedRefCount() == 0 : !KesLowerSharedRefCount(remaining))
                    return 1;
            }
            return 0;
        }));
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t child : children)
        EXPECT_EQ(KesExitStatus(child), 0);
    EXPECT_EQ(StoredCount(), 100u + (kRaisers - kLowerers) * kTimes);
}

// A caller that needs more than the count inside one hold (copy the file,
// then raise) holds the lock around both; the count's own hold nests in it.
TEST_F(SharedRefCount, LockNestsAndKeepsOtherProcessesOut) {
    const KesSharedUninstallerLock outer;
    ASSERT_TRUE(outer.IsHeld());
    EXPECT_EQ(KesRaiseSharedRefCount(), 1u);
    const pid_t other = KesSpawn([] {
        const HANDLE mutex = CreateMutexA(nullptr, FALSE, "KesSharedUninstaller");
        return WaitForSingleObject(mutex, 50) == WAIT_TIMEOUT ? 0 : 1;
    });
    EXPECT_EQ(KesExitStatus(other), 0);
}

}  // namespace
