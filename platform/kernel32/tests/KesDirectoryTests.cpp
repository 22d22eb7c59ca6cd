/*
 * Drives the emulated directory calls of the kernel32 layer on a scratch machine from
 * KesTestMachine, comparing what the Windows calls return with what shows up on the host through
 * Host() and root. The tests cover making and removing folders, the current directory and how
 * relative paths resolve against it, the buffer rules of the standard-folder getters, and
 * GetTempFileNameA, including several forked processes calling it at the same moment. Tests that
 * check an error code first store kSentinel as the last error.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

namespace {
// Stored as the last error before a call, so a test that expects ERROR_SUCCESS shows the call
// itself wrote that code rather than leaving an older value in place.
constexpr DWORD kSentinel = 0xDEADBEEF;
}

class Directories : public KesTestMachine {
protected:
    // Reads the current directory and checks that the returned length counts only the characters
    // before the terminator, e.g. 3 for C:\.
    std::string Current() {
        char buffer[MAX_PATH];
        // Filling with '#' means the strlen comparison holds only if the call put its terminator
        // exactly at the returned length.
        std::memset(buffer, '#', sizeof buffer);
        const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
        EXPECT_EQ(length, std::strlen(buffer));
        return buffer;
    }
};

TEST_F(Directories, CreateAndRemove) {
    struct Step {
        bool create;
        const char* name;
        BOOL result;
        DWORD error;
    };
    KesWriteHostFile(Host("C:\\file.txt"), "x");
    // The steps run in order and depend on each other. Games must exist before Sub can be made
    // inside it, and Deeper fails earlier because Sub is still missing. Removing GAMES fails while
    // Sub is inside it, and the second removal of sub reports ERROR_FILE_NOT_FOUND because the
    // first one already removed it. The spelling changes case from step to step, so lookups must
    // ignore case.
    const Step steps[] = {
        {true, "C:\\Games", TRUE, ERROR_SUCCESS},
        {true, "c:\\GAMES", FALSE, ERROR_ALREADY_EXISTS},
        {true, "C:\\Games\\Sub\\Deeper", FALSE, ERROR_PATH_NOT_FOUND},
        {true, "C:\\Games\\Sub", TRUE, ERROR_SUCCESS},
        {true, "C:\\", FALSE, ERROR_ALREADY_EXISTS},
        {true, "C:\\bad*name", FALSE, ERROR_INVALID_NAME},
        {false, "C:\\GAMES", FALSE, ERROR_DIR_NOT_EMPTY},
        {false, "C:\\games\\sub", TRUE, ERROR_SUCCESS},
        {false, "C:\\games\\sub", FALSE, ERROR_FILE_NOT_FOUND},
        {false, "C:\\file.txt", FALSE, ERROR_DIRECTORY},
        {false, "C:\\", FALSE, ERROR_ACCESS_DENIED},
        {false, "C:\\Games", TRUE, ERROR_SUCCESS},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.create ? "create " : "remove ") << step.name);
        SetLastError(kSentinel);
        EXPECT_EQ(step.create ? CreateDirectoryA(step.name, nullptr) : RemoveDirectoryA(step.name),
                  step.result);
        EXPECT_EQ(GetLastError(), step.error);
    }
    // Once the last step removes Games, nothing of it may remain on the host, while the plain file
    // that RemoveDirectoryA refused must survive.
    EXPECT_FALSE(fs::exists(Host("C:\\Games")));
    EXPECT_TRUE(fs::exists(Host("C:\\file.txt")));
}

TEST_F(Directories, CurrentDirectoryGuidesRelativePaths) {
    EXPECT_EQ(Current(), "C:\\");
    // The path goes in as lower-case c:; the expected result upper-cases the drive letter and
    // keeps the rest as typed.
    ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows\\System"));
    EXPECT_EQ(Current(), "C:\\windows\\System");
    // The file is written under an upper-case host path, yet the relative lookups below must find
    // it through a current directory spelled in another case.
    KesWriteHostFile(Host("C:\\WINDOWS\\SYSTEM\\here.txt"), "x");
    EXPECT_NE(GetFileAttributesA("here.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("..\\SYSTEM\\.\\here.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA("C:here.txt"), INVALID_FILE_ATTRIBUTES);  // drive-relative
    EXPECT_EQ(Host("\\..\\..\\.."), root / "C");                           // never above the root

    EXPECT_FALSE(RemoveDirectoryA("C:\\WINDOWS"));  // holds the current directory
    // Each failing call here must leave the current directory as it was, as the final Current()
    // check shows. A file given as the new directory fails with ERROR_DIRECTORY, not with a
    // missing-path code.
    EXPECT_FALSE(SetCurrentDirectoryA("C:\\nowhere"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(SetCurrentDirectoryA("here.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_EQ(Current(), "C:\\windows\\System");

    // A host path that lies inside a drive's folder is accepted and reported back in its Windows
    // form.
    ASSERT_TRUE(
        SetCurrentDirectoryA(Host("C:\\Program Files").c_str()));  // a host path inside a drive
    EXPECT_EQ(Current(), "C:\\Program Files");
    ASSERT_TRUE(SetCurrentDirectoryA("/"));  // the host's root is a drive of its own
    EXPECT_EQ(Current(), "Z:\\");
    // A colon is not allowed in a Windows file name, so a host name holding one cannot be entered
    // and fails with ERROR_INVALID_NAME.
    EXPECT_FALSE(SetCurrentDirectoryA((root / "a:b").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST_F(Directories, StandardFoldersUseWindowsBufferRules) {
    using Call = UINT (*)(LPSTR, UINT);
    // The two lambdas reorder the arguments into the (buffer, size) order of Call. They capture
    // nothing, so they convert to that function pointer type just like the two real getters.
    const auto tempPath = [](LPSTR buffer, UINT size) -> UINT {
        return GetTempPathA(size, buffer);
    };
    const auto currentDirectory = [](LPSTR buffer, UINT size) -> UINT {
        return GetCurrentDirectoryA(size, buffer);
    };
    const struct {
        Call call;
        const char* expected;
    } cases[] = {
        {GetWindowsDirectoryA, "C:\\WINDOWS"},
        {GetSystemDirectoryA, "C:\\WINDOWS\\SYSTEM"},
        {tempPath, "C:\\WINDOWS\\TEMP\\"},
        {currentDirectory, "C:\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // For C:\WINDOWS the length is 10. A size of 10 returns 11 and writes nothing, a size of
        // 11 returns 10 and fills the buffer, and a null buffer with size 0 asks for the size
        // alone.
        const UINT length = static_cast<UINT>(std::strlen(c.expected));
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.call(buffer, length), length + 1);  // no room for the terminator: size needed
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(c.call(nullptr, 0), length + 1);
        EXPECT_EQ(c.call(buffer, length + 1), length);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST_F(Directories, TempPathIsPrivateToTheMachineAndComesBack) {
    // Deleting the temp folder first shows that GetTempPathA makes it again, at a host path under
    // this machine's root.
    fs::remove_all(Host("C:\\WINDOWS\\TEMP"));
    char buffer[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof buffer, buffer), 0u);
    EXPECT_TRUE(fs::is_directory(Host(buffer)));
    // The returned path ends in a backslash, yet Host must map it to the folder's own host path.
    EXPECT_EQ(Host(buffer), root / "C/WINDOWS/TEMP");
}

TEST_F(Directories, TempFileNames) {
    char first[MAX_PATH];
    char second[MAX_PATH];
    std::memset(first, '#', sizeof first);
    // Only the first three characters of the prefix are used, so both names take the form
    // KST<hex>.tmp. The folder may be given with or without its trailing backslash.
    const UINT a = GetTempFileNameA("C:\\WINDOWS\\TEMP\\", "KSTextra", 0, first);
    const UINT b = GetTempFileNameA("C:\\WINDOWS\\TEMP", "KST", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::string(first), std::string(second));
    for (const auto& [name, number] : {std::pair{first, a}, std::pair{second, b}}) {
        char expected[MAX_PATH];
        // The returned number, written in upper-case hex, must form the middle of the name, and
        // each name must exist as an empty file.
        wsprintfA(expected, "C:\\WINDOWS\\TEMP\\KST%X.tmp", number);
        EXPECT_STREQ(name, expected);
        EXPECT_TRUE(fs::is_regular_file(Host(name)));
        EXPECT_EQ(fs::file_size(Host(name)), 0u);
    }

    // A given number only makes the name.
    EXPECT_EQ(GetTempFileNameA("C:\\WINDOWS\\TEMP", "ab", 0x1A2B, first), 0x1A2Bu);
    // With a nonzero number such as 0x1A2B, the call returns that number and builds ab1A2B.tmp but
    // creates no file.
    EXPECT_STREQ(first, "C:\\WINDOWS\\TEMP\\ab1A2B.tmp");
    EXPECT_FALSE(fs::exists(Host(first)));

    SetLastError(kSentinel);
    EXPECT_EQ(GetTempFileNameA("C:\\missing", "KST", 0, first), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A folder name of MAX_PATH characters leaves no room for the rest of the name, so the call
    // fails with ERROR_BUFFER_OVERFLOW.
    const std::string longFolder(MAX_PATH, 'x');
    EXPECT_EQ(GetTempFileNameA(longFolder.c_str(), "KST", 0, first), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
}

TEST_F(Directories, TempFileNamesSkipTakenNumbers) {
    // Fill the folder with many names, and each new call still finds a free one.
    std::set<std::string> names;
    // Each call creates its file, so later calls must step past every number already taken. 200
    // distinct names show that none was handed out twice.
    for (int i = 0; i < 200; ++i) {
        char name[MAX_PATH];
        ASSERT_NE(GetTempFileNameA("C:\\WINDOWS\\TEMP", "KST", 0, name), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 200u);
}

// Forks kProcesses children that each take kNamesEach names, then checks that all 320 names are
// distinct and exist as files.
TEST_F(Directories, TempFileNamesOfProcessesStartedTogetherNeverMeet) {
    // Processes released at the same instant start from the same candidate:
    // each name handed out must be a file that this process alone created.
    constexpr int kProcesses = 8;
    constexpr int kNamesEach = 40;
    int gate[2];
    // The pipe works as a gate. Each child blocks in read until the parent closes both ends, and
    // then every waiting child sees end of file at the same moment.
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            // A child must drop its copy of the write end, or its read would never see end of file
            // while that copy stays open.
            close(gate[1]);
            char ignored;
            (void)read(gate[0], &ignored, 1);
            // Names go to a file under root because a child's EXPECT results never reach the
            // parent; the parent reads them back afterwards.
            std::ofstream out(root / ("names" + std::to_string(p)));
            for (int i = 0; i < kNamesEach; ++i) {
                char name[MAX_PATH];
                if (GetTempFileNameA("C:\\WINDOWS\\TEMP", "KST", 0, name) == 0)
                    _exit(1);
                out << name << '\n';
            }
            out.close();
            // _exit skips the test-framework cleanup the child inherited from the parent. The exit
            // code reports either a failed call or a failed write.
            _exit(out ? 0 : 1);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    // Waiting for every child before reading makes sure each names file is complete.
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> names;
    for (int p = 0; p < kProcesses; ++p) {
        std::ifstream in(root / ("names" + std::to_string(p)));
        for (std::string name; std::getline(in, name);) {
            EXPECT_TRUE(names.insert(name).second) << name << " was handed out twice";
            EXPECT_TRUE(fs::is_regular_file(Host(name))) << name;
        }
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(kProcesses * kNamesEach));
}
