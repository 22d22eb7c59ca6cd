/*
 * Exercises KesTempDirectory on the simulated machine. Create makes a fresh empty directory in the
 * temp folder, named like a temp file. Remove deletes the files directly inside it, then the
 * directory, and sets the current directory to C:\. A read-only file or a subdirectory keeps the
 * directory in place. Remove without a prior Create changes nothing, not even the current
 * directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "KesKernel32.h"
#include "KesTempDirectory.h"
#include "KesTestMachine.h"

namespace fs = std::filesystem;

namespace {

class KesTempDirectoryTest : public KesTestMachine {
protected:
    // Reads the simulated process's current directory, where Remove is expected to leave C:\.
    std::string CurrentDirectory() const {
        char buffer[MAX_PATH] = {};
        GetCurrentDirectoryA(sizeof buffer, buffer);
        return buffer;
    }
    void Put(const std::string& windowsPath, const std::string& bytes = "data") {
        // Writes through the host path, so files appear without going through the API under test.
        KesWriteHostFile(Host(windowsPath), bytes);
    }
};

TEST_F(KesTempDirectoryTest, CreateMakesNewEmptyDirectoriesNamedLikeTempFiles) {
    char tempPath[MAX_PATH] = {};
    ASSERT_NE(GetTempPathA(sizeof tempPath, tempPath), 0u);
    KesTempDirectory first, second;
    const std::string a = first.Create(nullptr);
    // Both the null and the "KSTXYZ" argument must give a name of KST, one to four hex digits and
    // .tmp.
    const std::string b = second.Create("KSTXYZ");
    EXPECT_NE(a, b);
    const std::regex name(R"(KST[0-9A-F]{1,4}\.tmp)", std::regex::icase);
    for (const std::string& dir : {a, b}) {
        // rfind at position 0 checks that the path starts with the temp folder, which ends with
        // its separator.
        ASSERT_EQ(dir.rfind(tempPath, 0), 0u) << dir;
        EXPECT_TRUE(std::regex_match(dir.substr(std::string(tempPath).size()), name)) << dir;
        EXPECT_TRUE(fs::is_directory(Host(dir)));
        EXPECT_TRUE(fs::is_empty(Host(dir)));
    }
}

TEST_F(KesTempDirectoryTest, RemoveDeletesFilesAndTheDirectoryAndLeavesCurrentDirectoryAtC) {
    KesTempDirectory temp;
    const std::string dir = temp.Create(nullptr);
    Put(dir + "\\a.scr");
    Put(dir + "\\b.dll");
    // Standing inside the directory shows Remove moves out of it before deleting it.
    ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str()));
    temp.Remove();
    EXPECT_FALSE(fs::exists(Host(dir)));
    EXPECT_EQ(CurrentDirectory(), "C:\\");
}

TEST_F(KesTempDirectoryTest, WhatCannotBeDeletedStaysAndSoDoesTheDirectory) {
    KesTempDirectory readOnly;
    const std::string dirA = readOnly.Create(nullptr);
    Put(dirA + "\\locked.dll");
    Put(dirA + "\\plain.txt");
    // The read-only file survives, so the directory cannot go, while the plain file beside it is
    // still deleted.
    ASSERT_TRUE(SetFileAttributesA((dirA + "\\locked.dll").c_str(), FILE_ATTRIBUTE_READONLY));
    readOnly.Remove();
    EXPECT_TRUE(fs::exists(Host(dirA + "\\locked.dll")));
    EXPECT_FALSE(fs::exists(Host(dirA + "\\plain.txt")));

    KesTempDirectory nested;
    const std::string dirB = nested.Create(nullptr);
    Put(dirB + "\\sub\\inner.txt");
    Put(dirB + "\\beside.txt");
    nested.Remove();
    // Remove does not descend: the subdirectory and its file stay, yet the file beside them is
    // deleted.
    EXPECT_TRUE(fs::exists(Host(dirB + "\\sub\\inner.txt")));
    EXPECT_FALSE(fs::exists(Host(dirB + "\\beside.txt")));
    EXPECT_EQ(CurrentDirectory(), "C:\\");
}

TEST_F(KesTempDirectoryTest, RemoveOfAVanishedDirectoryOnlyChangesTheCurrentDirectory) {
    KesTempDirectory temp;
    const std::string dir = temp.Create(nullptr);
    // The directory is gone before Remove, which must still reset the current directory and leave
    // other folders alone.
    ASSERT_TRUE(RemoveDirectoryA(dir.c_str()));
    Put("C:\\WINDOWS\\keep.ini");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
    temp.Remove();
    EXPECT_EQ(CurrentDirectory(), "C:\\");
    EXPECT_TRUE(fs::exists(Host("C:\\WINDOWS\\keep.ini")));
}

TEST_F(KesTempDirectoryTest, RemoveWithoutCreateTouchesNothing) {
    Put("C:\\WINDOWS\\keep.ini");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WINDOWS"));
    KesTempDirectory never;
    never.Remove();
    EXPECT_TRUE(fs::exists(Host("C:\\WINDOWS\\keep.ini")));
    EXPECT_EQ(CurrentDirectory(), "C:\\WINDOWS");
}

}  // namespace
