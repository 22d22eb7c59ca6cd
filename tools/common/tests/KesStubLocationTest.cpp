// The setup stub is found in the places a tool can stand in: beside the stub,
// in a build tree, in an install prefix, wherever that prefix was moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "KesStubLocation.h"

namespace fs = std::filesystem;

namespace {

class StubLocation : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device seed;
        // A random suffix keeps concurrent or leftover runs from sharing one folder.
        top = fs::temp_directory_path() / ("kes-stub-" + std::to_string(seed()));
        fs::create_directories(top);
    }
    void TearDown() override { fs::remove_all(top); }

    fs::path Make(const fs::path& relative, bool executable = true) {
        const fs::path path = top / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        // With owner_read alone the file has no execute bit, so the search's access(X_OK) check
        // passes it over.
        fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
        return path;
    }

    fs::path top;
};

TEST_F(StubLocation, FoundWhereverTheToolStands) {
    struct Case {
        const char* tool;
        const char* stub;
    };
    // One case per layout: the stub beside the tool, the build tree two folders up, and the
    // libexec place found relative to bin.
    const Case cases[] = {
        {"copied/kesinstall", "copied/kessetup"},
        {"build/tools/kesinstall/kesinstall", "build/WinApps/KesSetup/kessetup"},
        {"moved-prefix/bin/kesinstall", "moved-prefix/libexec/kessetup/kessetup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const fs::path tool = Make(c.tool);
        const fs::path stub = Make(c.stub);
        EXPECT_EQ(KesFindSetupStub(tool).found, stub);
    }
}

TEST_F(StubLocation, BesideTheToolComesFirstAndAFileThatCannotRunIsPassedOver) {
    const fs::path tool = Make("build/tools/kesinstall/kesinstall");
    const fs::path built = Make("build/WinApps/KesSetup/kessetup");
    // A stub beside the tool that cannot run must not win over the built one; once it is made
    // executable at 335, it takes precedence.
    Make("build/tools/kesinstall/kessetup", false);
    EXPECT_EQ(KesFindSetupStub(tool).found, built);
    const fs::path beside = Make("build/tools/kesinstall/kessetup");
    EXPECT_EQ(KesFindSetupStub(tool).found, beside);
}

TEST_F(StubLocation, AFailedSearchSaysWhereItLooked) {
    const fs::path tool = Make("lonely/bin/kesinstall");
    const KesStubSearch search = KesFindSetupStub(tool);
    // A stub installed at the configured prefix would make the search succeed, so the message can
    // only be checked when nothing is there.
    if (!search.found.empty())
        GTEST_SKIP() << "a setup program is installed at " << search.found;
    // Four candidates: beside, build tree, relative prefix, configured prefix.
    ASSERT_EQ(search.tried.size(), 4u);
    const std::string text = KesDescribeFailedStubSearch(search);
    EXPECT_NE(text.find("no setup program (kessetup) found"), std::string::npos) << text;
    for (const fs::path& place : search.tried)
        EXPECT_NE(text.find(place.string()), std::string::npos) << text;
    // Checks the resolved places themselves, not only as echoed from tried: lonely/bin/kessetup
    // and the libexec place one level above bin.
    EXPECT_NE(text.find((top / "lonely/bin/kessetup").string()), std::string::npos) << text;
    EXPECT_NE(text.find((top / "lonely/libexec/kessetup/kessetup").string()), std::string::npos)
        << text;
}

TEST(OwnProgram, IsTheRunningTest) {
    // The name of the test executable as the system reports it.
    EXPECT_EQ(KesOwnProgram().filename(), "kes_tool_common_tests");
}

}  // namespace
