/*
 * Exercises the emulated whole-file operations (DeleteFileA, CopyFileA, the attribute getters and
 * setters, and KesSetHandleLocalTime) and checks their results against the host file system.
 * Read-only is a recurring rule: it maps to the host's owner-write bit, blocks deleting,
 * overwriting and stamping, and is carried over by copies. The shared helper StampLocalTime sets a
 * last-write time through a write handle, so any stamping must happen before a file is made
 * read-only. The time tests compare the host modification time with what mktime gives for the same
 * local fields in several time zones.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

namespace {

// Stored as the last error before a call, so an expected ERROR_SUCCESS is proven to be written by
// the call itself.
constexpr DWORD kSentinel = 0xDEADBEEF;

// Gives an existing file a local last-write time through a handle.
bool StampLocalTime(const char* path, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                    WORD second) {
    // A write handle is needed, since KesSetHandleLocalTime refuses a read-only handle with
    // ERROR_ACCESS_DENIED, as a later test shows.
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool stamped =
        KesSetHandleLocalTime(file, year, month, day, hour, minute, second) != FALSE;
    // The handle is closed even when stamping failed, and the helper returns true only if both
    // steps succeeded.
    return CloseHandle(file) && stamped;
}

}  // namespace

class FileOperations : public KesTestMachine {};

TEST_F(FileOperations, DeleteFileKeepsReadOnlyFilesAndFolders) {
    KesWriteHostFile(Host("C:\\gone.txt"), "x");
    KesWriteHostFile(Host("C:\\kept.txt"), "kept");
    KesMakeHostFileReadOnly(Host("C:\\kept.txt"));
    struct Case {
        const char* name;
        BOOL result;
        DWORD error;
    };
    // Cases run in order. The first deletion uses a differently cased name and succeeds, so the
    // second finds nothing. A missing folder gives ERROR_PATH_NOT_FOUND, and both a read-only file
    // and a folder are refused with ERROR_ACCESS_DENIED.
    const Case cases[] = {
        {"c:\\GONE.txt", TRUE, ERROR_SUCCESS},
        {"C:\\gone.txt", FALSE, ERROR_FILE_NOT_FOUND},
        {"C:\\nowhere\\gone.txt", FALSE, ERROR_PATH_NOT_FOUND},
        {"C:\\kept.txt", FALSE, ERROR_ACCESS_DENIED},
        {"C:\\WINDOWS", FALSE, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(kSentinel);
        EXPECT_EQ(DeleteFileA(c.name), c.result);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(KesReadHostFile(Host("C:\\kept.txt")), "kept");
    EXPECT_TRUE(fs::is_directory(Host("C:\\WINDOWS")));
}

TEST_F(FileOperations, CopyFileHonoursFailIfExistsAndReadOnlyTargets) {
    KesWriteHostFile(Host("C:\\source.scr"), "new content");
    KesWriteHostFile(Host("C:\\WINDOWS\\old.scr"), "old");
    KesWriteHostFile(Host("C:\\WINDOWS\\locked.scr"), "locked");
    KesMakeHostFileReadOnly(Host("C:\\WINDOWS\\locked.scr"));

    // With fail-if-exists TRUE, an existing target named in another case is refused and left
    // unchanged.
    EXPECT_FALSE(CopyFileA("C:\\source.scr", "C:\\windows\\OLD.SCR", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(KesReadHostFile(Host("C:\\WINDOWS\\old.scr")), "old");

    // The overwrite must land in the existing old.scr entry rather than create an OLD.SCR beside
    // it, which the entry count below confirms.
    EXPECT_TRUE(CopyFileA("C:\\source.scr", "C:\\windows\\OLD.SCR", FALSE));
    EXPECT_EQ(KesReadHostFile(Host("C:\\WINDOWS\\old.scr")), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(Host("C:\\WINDOWS")), fs::directory_iterator()),
              4)
        << "no second entry and no leftover temporary";

    // A read-only target is refused even when overwriting is allowed.
    EXPECT_FALSE(CopyFileA("C:\\source.scr", "C:\\WINDOWS\\locked.scr", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(KesReadHostFile(Host("C:\\WINDOWS\\locked.scr")), "locked");

    EXPECT_TRUE(CopyFileA("C:\\source.scr", "C:\\WINDOWS\\fresh.scr", TRUE));
    EXPECT_EQ(KesReadHostFile(Host("C:\\WINDOWS\\fresh.scr")), "new content");
}

TEST_F(FileOperations, CopyFileErrors) {
    KesWriteHostFile(Host("C:\\source.scr"), "content");
    struct Case {
        const char* from;
        const char* to;
        DWORD error;
    };
    // Copying a file onto itself through a differently cased name is refused with
    // ERROR_SHARING_VIOLATION. A folder is refused both as the source and as the target.
    const Case cases[] = {
        {"C:\\missing.scr", "C:\\copy.scr", ERROR_FILE_NOT_FOUND},
        {"C:\\WINDOWS", "C:\\copy.scr", ERROR_ACCESS_DENIED},
        {"C:\\source.scr", "C:\\nowhere\\copy.scr", ERROR_PATH_NOT_FOUND},
        {"C:\\source.scr", "C:\\WINDOWS", ERROR_ACCESS_DENIED},
        {"C:\\source.scr", "c:\\SOURCE.SCR", ERROR_SHARING_VIOLATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        SetLastError(kSentinel);
        EXPECT_FALSE(CopyFileA(c.from, c.to, FALSE));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // No failing copy may change the source or replace the folder.
    EXPECT_EQ(KesReadHostFile(Host("C:\\source.scr")), "content");
    EXPECT_TRUE(fs::is_directory(Host("C:\\WINDOWS")));
}

TEST_F(FileOperations, CopyKeepsReadOnlyAndWriteTime) {
    KesWriteHostFile(Host("C:\\source.txt"), "x");
    // The stamp comes before the read-only flag, since StampLocalTime needs a write handle and
    // read-only files refuse writers.
    ASSERT_TRUE(StampLocalTime("C:\\source.txt", 2001, 2, 3, 4, 5, 6));
    ASSERT_TRUE(SetFileAttributesA("C:\\source.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CopyFileA("C:\\source.txt", "C:\\copy.txt", TRUE));
    // The copy must report ARCHIVE plus READONLY, and the two host modification times must match
    // exactly.
    EXPECT_EQ(GetFileAttributesA("C:\\copy.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(fs::last_write_time(Host("C:\\copy.txt")),
              fs::last_write_time(Host("C:\\source.txt")));
}

TEST_F(FileOperations, AttributesReportAndChangeReadOnly) {
    KesWriteHostFile(Host("C:\\file.txt"), "x");
    SetLastError(kSentinel);
    // A plain file reports FILE_ATTRIBUTE_ARCHIVE and a folder FILE_ATTRIBUTE_DIRECTORY. A missing
    // file and a missing folder give different errors.
    EXPECT_EQ(GetFileAttributesA("C:\\FILE.TXT"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesA("C:\\windows"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("C:\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA("C:\\none\\none.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // Setting READONLY removes the host owner-write bit, and the file can then no longer be
    // deleted.
    EXPECT_TRUE(
        SetFileAttributesA("C:\\file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_EQ(GetFileAttributesA("C:\\file.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(fs::status(Host("C:\\file.txt")).permissions() & fs::perms::owner_write,
              fs::perms::none);
    EXPECT_FALSE(DeleteFileA("C:\\file.txt"));

    // FILE_ATTRIBUTE_NORMAL clears READONLY, after which the file reads back as ARCHIVE alone and
    // can be deleted.
    EXPECT_TRUE(SetFileAttributesA("C:\\file.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA("C:\\file.txt"), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileA("C:\\file.txt"));

    EXPECT_FALSE(SetFileAttributesA("C:\\none.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileOperations, AttributeDataDescribesFilesAndFolders) {
    KesWriteHostFile(Host("C:\\data.bin"), std::string(5000, 'x'));
    ASSERT_TRUE(StampLocalTime("C:\\data.bin", 2001, 2, 3, 4, 5, 6));
    // The search entry provides the reference times that GetFileAttributesExA must reproduce byte
    // for byte.
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA("C:\\data.bin", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);

    WIN32_FILE_ATTRIBUTE_DATA data;
    // The fill pattern shows which fields the call wrote. 5000 bytes fit in the low size word,
    // leaving the high word 0.
    std::memset(&data, 0xA5, sizeof data);
    ASSERT_TRUE(GetFileAttributesExA("c:\\DATA.BIN", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.nFileSizeLow, 5000u);
    EXPECT_EQ(std::memcmp(&data.ftLastWriteTime, &found.ftLastWriteTime, sizeof(FILETIME)), 0);
    EXPECT_EQ(std::memcmp(&data.ftCreationTime, &found.ftCreationTime, sizeof(FILETIME)), 0);

    ASSERT_TRUE(GetFileAttributesExA("C:\\WINDOWS", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    // A folder reports a size of 0.
    EXPECT_EQ(data.nFileSizeLow, 0u);

    struct Failure {
        const char* path;
        GET_FILEEX_INFO_LEVELS level;
        DWORD error;
    };
    for (const Failure& failure :
         {Failure{"C:\\none.bin", GetFileExInfoStandard, ERROR_FILE_NOT_FOUND},
          Failure{"C:\\none\\x.bin", GetFileExInfoStandard, ERROR_PATH_NOT_FOUND},
          Failure{"C:\\data.bin", GetFileExMaxInfoLevel, ERROR_INVALID_PARAMETER}}) {
        // Each failure, including the unsupported GetFileExMaxInfoLevel, must leave the buffer
        // untouched, so nFileSizeLow still holds the fill pattern.
        std::memset(&data, 0xA5, sizeof data);
        SetLastError(kSentinel);
        EXPECT_FALSE(GetFileAttributesExA(failure.path, failure.level, &data)) << failure.path;
        EXPECT_EQ(GetLastError(), failure.error) << failure.path;
        EXPECT_EQ(data.nFileSizeLow, 0xA5A5A5A5u) << failure.path;
    }
}

TEST_F(FileOperations, LocalTimeOfAnOpenFileIsCheckedAndApplied) {
    const HANDLE file =
        CreateFileA("C:\\open.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "data", 4, &written, nullptr));
    // 2000 is a leap year, so 29 February is accepted. Each row below breaks one field: 29
    // February 2001, month 13, day 0, hour 24, minute 60 and second 60.
    EXPECT_TRUE(KesSetHandleLocalTime(file, 2000, 2, 29, 0, 0, 0));
    const WORD invalid[][6] = {{2001, 2, 29, 0, 0, 0}, {2000, 13, 1, 0, 0, 0},
                               {2000, 1, 0, 0, 0, 0},  {2000, 1, 1, 24, 0, 0},
                               {2000, 1, 1, 0, 60, 0}, {2000, 1, 1, 0, 0, 60}};
    for (const auto& t : invalid) {
        SetLastError(kSentinel);
        EXPECT_FALSE(KesSetHandleLocalTime(file, t[0], t[1], t[2], t[3], t[4], t[5]));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    ASSERT_TRUE(KesSetHandleLocalTime(file, 2003, 7, 8, 9, 10, 12));
    ASSERT_TRUE(CloseHandle(file));  // closing keeps the time that was set
    // The host modification time, read back in the local zone, must give the fields that were set
    // before closing.
    struct stat status {};
    ASSERT_EQ(stat(Host("C:\\open.txt").c_str(), &status), 0);
    std::tm local{};
    localtime_r(&status.st_mtime, &local);
    EXPECT_EQ((std::vector<int>{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec}),
              (std::vector<int>{2003, 7, 8, 9, 10, 12}));

    // A read-only handle is refused with ERROR_ACCESS_DENIED, and the same handle after
    // CloseHandle is refused with ERROR_INVALID_HANDLE.
    const HANDLE reading =
        CreateFileA("C:\\open.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    SetLastError(kSentinel);
    EXPECT_FALSE(KesSetHandleLocalTime(reading, 2003, 7, 8, 9, 10, 12));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reading);
    SetLastError(kSentinel);
    EXPECT_FALSE(KesSetHandleLocalTime(reading, 2003, 7, 8, 9, 10, 12));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Local times are read in the host's zone as mktime() reads them, also the
// hour skipped and the hour repeated when the offset changes.
TEST_F(FileOperations, LocalTimesFollowTheZoneAcrossItsChanges) {
    // TZ is copied into a string before setenv, which may invalidate the pointer getenv returned.
    // Whether TZ was set decides between restoring it and unsetting it at the end.
    const char* const savedZone = std::getenv("TZ");
    const std::string saved = savedZone ? savedZone : "";
    KesWriteHostFile(Host("C:\\stamped.txt"), "x");
    for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0",
                             "NZST-12NZDT,M9.5.0,M4.1.0/3"}) {
        // tzset makes mktime and the stamping use the new zone; each zone string carries its own
        // rules for when the offset changes.
        setenv("TZ", zone, 1);
        tzset();
        // Every row runs in every zone, and some rows fall in a skipped or repeated hour. For
        // example, 2021-03-28 02:30 is skipped under the CET rule M3.5.0 (the last Sunday of
        // March), and 2021-10-31 02:30 occurs twice. Other rows sit just before or after a change,
        // or near the ends of the accepted range.
        const WORD times[][6] = {
            {2021, 3, 28, 2, 30, 0},  {2021, 10, 31, 2, 30, 0}, {2021, 3, 14, 2, 30, 0},
            {2021, 11, 7, 1, 30, 0},  {2021, 9, 26, 2, 30, 0},  {2021, 4, 4, 2, 30, 0},
            {1980, 1, 1, 0, 0, 0},    {2003, 7, 8, 9, 10, 12},  {2107, 12, 31, 23, 59, 58},
            {2021, 3, 28, 1, 59, 58}, {2021, 10, 31, 3, 0, 0}};
        for (const auto& t : times) {
            ASSERT_TRUE(StampLocalTime("C:\\stamped.txt", t[0], t[1], t[2], t[3], t[4], t[5]));
            std::tm local{};
            local.tm_year = t[0] - 1900;
            local.tm_mon = t[1] - 1;
            local.tm_mday = t[2];
            local.tm_hour = t[3];
            local.tm_min = t[4];
            local.tm_sec = t[5];
            // tm_isdst -1 lets mktime choose for skipped and repeated hours, and the stamped time
            // must agree with whatever it picks.
            local.tm_isdst = -1;
            struct stat status {};
            ASSERT_EQ(stat(Host("C:\\stamped.txt").c_str(), &status), 0);
            EXPECT_EQ(status.st_mtime, std::mktime(&local))
                << zone << " " << t[0] << "-" << t[1] << "-" << t[2] << " " << t[3] << ":" << t[4];
        }
    }
    // Restoring the zone keeps later tests in this process on the original local time.
    if (savedZone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
