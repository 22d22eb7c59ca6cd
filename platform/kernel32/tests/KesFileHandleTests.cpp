/*
 * Checks CreateFileA and the handle calls that work on its result (ReadFile, WriteFile,
 * SetFilePointer and CloseHandle) on the emulated machine. Tables and step-by-step sequences cover
 * dispositions, refused names, read-only files, access rights, the 32-bit file pointer rules,
 * invalid handles and host devices. Results are confirmed both through the Windows calls and on
 * the host with KesReadHostFile and std::filesystem.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

namespace {

// Stored as the last error before each open, so a successful open that must report ERROR_SUCCESS
// is shown to have written it.
constexpr DWORD kSentinel = 0xDEADBEEF;

}  // namespace

class FileHandles : public KesTestMachine {
protected:
    // Every open shares reading only and stores the sentinel first, so callers can compare
    // GetLastError() straight afterwards, even on success.
    HANDLE Open(const char* name, DWORD access, DWORD disposition) {
        SetLastError(kSentinel);
        return CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
};

TEST_F(FileHandles, DispositionsOnMissingAndExistingFiles) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* contentAfter;  // null: no file
    };
    // contentAfter "" means the open left an empty file. CREATE_ALWAYS and TRUNCATE_EXISTING empty
    // an existing "old", and CREATE_NEW, CREATE_ALWAYS and OPEN_ALWAYS make a new file when none
    // exists. CREATE_ALWAYS and OPEN_ALWAYS still succeed on an existing file but set
    // ERROR_ALREADY_EXISTS.
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "disposition " << c.disposition << " exists " << c.exists);
        // Removing the file first keeps each case independent of the one before it.
        fs::remove(Host("C:\\file.dat"));
        if (c.exists) {
            KesWriteHostFile(Host("C:\\file.dat"), "old");
        }
        // The upper-case name must reach the lower-case host file, so the open has to ignore case.
        const HANDLE file = Open("c:\\FILE.DAT", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        const fs::path host = Host("C:\\file.dat");
        EXPECT_EQ(fs::exists(host), c.contentAfter != nullptr);
        if (c.contentAfter != nullptr) {
            EXPECT_EQ(KesReadHostFile(host), c.contentAfter);
        }
    }
}

TEST_F(FileHandles, BadNamesAndFoldersAreRefused) {
    struct Case {
        const char* name;
        DWORD disposition;
        DWORD error;
    };
    // Dispositions 0 and 6 fall outside the range CREATE_NEW (1) to TRUNCATE_EXISTING (5). A
    // trailing backslash makes a file name invalid, and both an unknown drive and an empty name
    // report a missing path.
    const Case cases[] = {
        {"C:\\missing\\file.dat", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"C:\\WINDOWS", OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"C:\\WINDOWS", CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"C:\\bad?name", CREATE_ALWAYS, ERROR_INVALID_NAME},
        {"C:\\file.dat\\", CREATE_ALWAYS, ERROR_INVALID_NAME},
        {"Q:\\file.dat", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {"C:\\file.dat", 0, ERROR_INVALID_PARAMETER},
        {"C:\\file.dat", 6, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.name, GENERIC_WRITE, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the refused opens may leave C:\file.dat behind.
    EXPECT_FALSE(fs::exists(Host("C:\\file.dat")));
}

TEST_F(FileHandles, ReadOnlyFilesResistWritersEvenForRoot) {
    const fs::path host = Host("C:\\WINDOWS\\kept.scr");
    KesWriteHostFile(host, "kept");
    KesMakeHostFileReadOnly(host);
    // Every disposition that could write or truncate is refused. The test name expects this even
    // for root, whom host write permissions alone do not stop.
    for (DWORD disposition : {CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING}) {
        SCOPED_TRACE(disposition);
        EXPECT_EQ(Open("C:\\WINDOWS\\KEPT.SCR", GENERIC_WRITE, disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // The refused truncations left the content intact, and opening for reading is still allowed.
    EXPECT_EQ(KesReadHostFile(host), "kept");
    const HANDLE reader = Open("C:\\WINDOWS\\kept.scr", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
}

TEST_F(FileHandles, ReadsAndWritesWithinTheHandlesRights) {
    const HANDLE writer = Open("C:\\data.bin", GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    DWORD count = kSentinel;
    EXPECT_TRUE(WriteFile(writer, "hello world", 11, &count, nullptr));
    EXPECT_EQ(count, 11u);
    char buffer[32];
    count = kSentinel;
    // A write-only handle cannot read. The call fails and sets the count to 0 over the sentinel.
    EXPECT_FALSE(ReadFile(writer, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(CloseHandle(writer));

    const HANDLE reader = Open("C:\\DATA.BIN", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(reader, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    count = kSentinel;
    // Reads continue from the file pointer: 5 bytes give hello, then a 32-byte request returns
    // only the remaining 6.
    EXPECT_TRUE(ReadFile(reader, buffer, 5, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "hello");
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), " world");
    count = kSentinel;
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &count,
                         nullptr));  // end of file: success, nothing read
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(CloseHandle(reader));
}

TEST_F(FileHandles, FilePointerFollowsThirtyTwoBitRules) {
    KesWriteHostFile(Host("C:\\ten.bin"), "0123456789");
    const HANDLE file = Open("C:\\ten.bin", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // On the ten-byte file, 4 from the start, then 2 more gives 6, and 3 back from the end gives
    // 10 - 3 = 7. The next read therefore returns '7' and leaves the pointer at 8.
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_CURRENT), 6u);
    EXPECT_EQ(SetFilePointer(file, -3, nullptr, FILE_END), 7u);
    char c = 0;
    DWORD count = 0;
    EXPECT_TRUE(ReadFile(file, &c, 1, &count, nullptr));
    EXPECT_EQ(c, '7');

    SetLastError(kSentinel);
    // 10 - 11 is -1, before the start of the file, so the seek fails with ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(SetFilePointer(file, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 8u);  // a failed seek moves nothing
    // 7 is none of FILE_BEGIN, FILE_CURRENT or FILE_END.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);  // beyond the end is allowed

    // With a high part, distance and high form one 64-bit value. 5 with high 1 is 2^32 + 5,
    // reported as low 5 and high 1. Then -2 with high -1 is the 64-bit value -2, giving 2^32 + 3,
    // so low 3 and high 1.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(file, 5, &high, FILE_BEGIN), 5u);
    EXPECT_EQ(high, 1);
    high = -1;
    EXPECT_EQ(SetFilePointer(file, -2, &high, FILE_CURRENT), 3u);  // 64-bit distance -2
    EXPECT_EQ(high, 1);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileHandles, StaleAndForeignHandlesAreInvalid) {
    const HANDLE file = Open("C:\\x.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    char buffer[4];
    DWORD count = kSentinel;
    // A closed handle, INVALID_HANDLE_VALUE and null are refused alike by every call, and
    // CloseHandle on them fails too.
    for (HANDLE handle : {file, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
        SetLastError(kSentinel);
        EXPECT_FALSE(ReadFile(handle, buffer, 4, &count, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(WriteFile(handle, buffer, 4, &count, nullptr));
        EXPECT_EQ(SetFilePointer(handle, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST_F(FileHandles, HostDevicesAreNoFiles) {
    // /dev/null lies under the host root, which is drive Z:, but as a device it is refused.
    EXPECT_EQ(Open("/dev/null", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // On the host, a FIFO opened for reading waits for a writer, so the open has to refuse it
    // rather than block.
    ASSERT_EQ(mkfifo(Host("C:\\pipe").c_str(), 0600), 0);
    EXPECT_EQ(Open("C:\\pipe", GENERIC_READ, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);  // must not hang
}

TEST_F(FileHandles, ANewFileCanBeCreatedReadOnly) {
    // The read-only attribute takes effect on the new file, yet the handle that created it keeps
    // its right to write.
    const HANDLE file = CreateFileA("C:\\ro.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    EXPECT_TRUE(WriteFile(file, "abc", 3, &count, nullptr));  // the creating handle still writes
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesA("C:\\ro.txt") & FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(KesReadHostFile(Host("C:\\ro.txt")), "abc");
}
