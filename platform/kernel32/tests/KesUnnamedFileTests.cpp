// Unnamed files: nothing of them is seen in their folder until they are
// named, whatever becomes of them before; a name is given only when free.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "KesKernel32.h"
#include "KesTestMachine.h"
#include "KesUnnamedFilesTesting.h"

namespace fs = std::filesystem;

namespace {

// This is a value no call under test is expected to set. The tests store it first, so a call that
// leaves the last error untouched is caught.
constexpr DWORD kSentinel = 0xDEADBEEF;

// This reads the host folder directly, so anything an unnamed file leaves on disk under any name
// would show up here.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename());
    }
    return names;
}

// This is true only when WriteFile succeeds and reports every byte written; a short write counts
// as a failure.
bool Write(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

class UnnamedFiles : public KesTestMachine {
protected:
    // Every test starts with C:\Dest holding only Old.txt, written on the host, and the listings
    // are compared against that.
    void SetUp() override {
        KesTestMachine::SetUp();
        ASSERT_TRUE(CreateDirectoryA("C:\\Dest", nullptr));
        KesWriteHostFile(Host("C:\\Dest") / "Old.txt", "old");
    }
    void TearDown() override {
        // A test may turn unnamed files off, so they are turned back on before the base teardown
        // so that the setting does not reach later tests.
        KesAllowUnnamedFiles(true);
        KesTestMachine::TearDown();
    }
};

TEST_F(UnnamedFiles, AreSeenOnlyOnceNamed) {
    SetLastError(kSentinel);
    // The folder is given in a different letter case than it was created with, so the folder
    // lookup has to ignore case.
    const HANDLE file = KesCreateUnnamedFile("C:\\DEST");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(Write(file, "new content"));
    // The written content is not yet visible in the folder.
    EXPECT_EQ(Listing(Host("C:\\Dest")), std::set<std::string>{"Old.txt"});

    SetLastError(kSentinel);
    ASSERT_TRUE(KesNameUnnamedFile(file, "C:\\Dest\\New.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Listing(Host("C:\\Dest")), (std::set<std::string>{"New.txt", "Old.txt"}));
    EXPECT_EQ(KesReadHostFile(Host("C:\\Dest") / "New.txt"), "new content");
    // The folder's index learnt the name: it is found in any letter case.
    EXPECT_NE(GetFileAttributesA("C:\\DEST\\NEW.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(UnnamedFiles, LeaveNothingWhenClosedUnnamed) {
    const HANDLE file = KesCreateUnnamedFile("C:\\Dest");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Even after 100000 bytes are written, the folder shows nothing once the handle closes while
    // the file is still unnamed.
    ASSERT_TRUE(Write(file, std::string(100000, 'x')));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Listing(Host("C:\\Dest")), std::set<std::string>{"Old.txt"});
}

TEST_F(UnnamedFiles, NeverTakeANameInUse) {
    fs::create_directories(Host("C:\\Dest") / "Sub");
    const HANDLE file = KesCreateUnnamedFile("C:\\Dest");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Write(file, "new"));
    // Old.txt in either case, and the subfolder Sub named in lower case, all count as taken. Each
    // attempt fails with ERROR_ALREADY_EXISTS and leaves the file unnamed.
    for (const char* name : {"C:\\Dest\\Old.txt", "C:\\Dest\\OLD.TXT", "C:\\Dest\\sub"}) {
        SCOPED_TRACE(name);
        SetLastError(kSentinel);
        EXPECT_FALSE(KesNameUnnamedFile(file, name));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    }
    // Still unnamed, it can take a free name after all.
    ASSERT_TRUE(KesNameUnnamedFile(file, "C:\\Dest\\Free.txt"));
    EXPECT_TRUE(CloseHandle(file));
    // The failed naming attempts did not overwrite Old.txt.
    EXPECT_EQ(KesReadHostFile(Host("C:\\Dest") / "Old.txt"), "old");
    EXPECT_EQ(KesReadHostFile(Host("C:\\Dest") / "Free.txt"), "new");
}

TEST_F(UnnamedFiles, ErrorsOfTheFolderAndTheHandle) {
    // This is the same host folder as C:\Dest, reached through drive Z: instead; the create is
    // refused there with ERROR_ACCESS_DENIED.
    const std::string hostDrive = "Z:" + root.string() + "/C/Dest";
    struct Case {
        std::string folder;
        DWORD error;
    };
    // A missing folder and a path that names a regular file both give ERROR_PATH_NOT_FOUND, while
    // a '|' in the name gives ERROR_INVALID_NAME.
    const Case cases[] = {
        {"C:\\Missing", ERROR_PATH_NOT_FOUND},
        {"C:\\Dest\\Old.txt", ERROR_PATH_NOT_FOUND},
        {"C:\\bad|name", ERROR_INVALID_NAME},
        {[&] {
             std::string path = hostDrive;
             std::replace(path.begin(), path.end(), '/', '\\');
             return path;
         }(),
         ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        SetLastError(kSentinel);
        EXPECT_EQ(KesCreateUnnamedFile(c.folder.c_str()), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the failed creates left anything in the folder.
    EXPECT_EQ(Listing(Host("C:\\Dest")), std::set<std::string>{"Old.txt"});

    SetLastError(kSentinel);
    EXPECT_FALSE(KesNameUnnamedFile(INVALID_HANDLE_VALUE, "C:\\Dest\\x.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // With unnamed files turned off, the create fails with ERROR_NOT_SUPPORTED; TearDown turns
    // them back on.
    KesAllowUnnamedFiles(false);
    SetLastError(kSentinel);
    EXPECT_EQ(KesCreateUnnamedFile("C:\\Dest"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}
