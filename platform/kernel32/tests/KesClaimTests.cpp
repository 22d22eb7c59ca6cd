// Claims: a file or folder in use by a process is seen as such by every
// process, until the claim is closed or its process ends however it ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace {

constexpr DWORD kSentinel = 0xDEADBEEF;

class Claims : public KesTestMachine {
protected:
    // Whether another process could claim path now.
    bool FreeForOthers(const char* path) {
        const pid_t child = fork();
        if (child == 0) {
            const HANDLE claim = KesClaimPath(path);
            _exit(claim != INVALID_HANDLE_VALUE               ? 0
                  : GetLastError() == ERROR_SHARING_VIOLATION ? 1
                                                              : 2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(Claims, PathClaimHoldsUntilClosed) {
    KesWriteHostFile(Host("C:\\a.tmp"), "x");
    ASSERT_TRUE(CreateDirectoryA("C:\\Folder.tmp", nullptr));
    for (const char* path : {"C:\\a.tmp", "C:\\Folder.tmp"}) {
        SCOPED_TRACE(path);
        SetLastError(kSentinel);
        const HANDLE claim = KesClaimPath(path);
        ASSERT_NE(claim, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        // Also a second claim of the same process is refused.
        SetLastError(kSentinel);
        EXPECT_EQ(KesClaimPath(path), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_FALSE(FreeForOthers(path));
        EXPECT_TRUE(CloseHandle(claim));
        EXPECT_TRUE(FreeForOthers(path));
    }
}

TEST_F(Claims, WhatIsNotThereCannotBeClaimed) {
    struct Case {
        const char* path;
        DWORD error;
    };
    for (const Case& c : {Case{"C:\\missing.tmp", ERROR_FILE_NOT_FOUND},
                          Case{"C:\\nowhere\\missing.tmp", ERROR_PATH_NOT_FOUND},
                          Case{"C:\\bad|name.tmp", ERROR_INVALID_NAME}}) {
        SCOPED_TRACE(c.path);
        SetLastError(kSentinel);
        EXPECT_EQ(KesClaimPath(c.path), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(kSentinel);
    EXPECT_EQ(KesClaimOpenFile(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7777))),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A file is claimed through its handle the moment it is made; the claim
// outlives the handle, and follows the file when it is renamed.
TEST_F(Claims, OpenFileClaimOutlivesItsHandle) {
    const HANDLE file =
        CreateFileA("C:\\~KSZ0001.TMP", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE claim = KesClaimOpenFile(file);
    ASSERT_NE(claim, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(FreeForOthers("C:\\~KSZ0001.TMP"));
    ASSERT_TRUE(MoveFileExA("C:\\~KSZ0001.TMP", "C:\\Final.scr", 0));
    EXPECT_FALSE(FreeForOthers("C:\\Final.scr"));
    EXPECT_TRUE(CloseHandle(claim));
    EXPECT_TRUE(FreeForOthers("C:\\Final.scr"));
}

// A run cleaning up got to the new file first and removed it: the maker's
// claim fails, so that it makes another file rather than write into one
// that no name reaches.
TEST_F(Claims, OpenFileRemovedBeforeItsClaimCannotBeClaimed) {
    const HANDLE file =
        CreateFileA("C:\\~KSZ0002.TMP", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(DeleteFileA("C:\\~KSZ0002.TMP"));
    SetLastError(kSentinel);
    EXPECT_EQ(KesClaimOpenFile(file), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Claims, KilledOwnerLeavesNoClaim) {
    KesWriteHostFile(Host("C:\\KST1.tmp"), "x");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t owner = fork();
    if (owner == 0) {
        if (KesClaimPath("C:\\KST1.tmp") == INVALID_HANDLE_VALUE || write(ready[1], "C", 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    EXPECT_EQ(KesClaimPath("C:\\KST1.tmp"), INVALID_HANDLE_VALUE);
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    const HANDLE claim = KesClaimPath("C:\\KST1.tmp");
    EXPECT_NE(claim, INVALID_HANDLE_VALUE);
    CloseHandle(claim);
    close(ready[0]);
    close(ready[1]);
}

}  // namespace
