/*
 * Checks the debug log end to end through a KesTestMachine fixture: the log path is read back
 * through Host, and the restart in SetUp makes each test's first write begin a new file. The tests
 * cover truncation of an earlier run's file, the trace-point prefix, recovery after an unwritable
 * log, the 1023-character cut and the silence of ordinary trace points.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "KesDebug.h"
#include "KesDebugLogTesting.h"
#include "KesTestMachine.h"
#include "KesTrace.h"

namespace fs = std::filesystem;

namespace {

class KesDebugLogTest : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        // Without this, only the first test in the process would see a fresh start line.
        KesDebugLogRestartForTests();
    }
    std::string LogFile() const { return KesReadHostFile(Host("C:\\debug.txt")); }
    // The "path(line): " prefix that a trace point on that line writes: the
    // source file named from the project's root, wherever the build lies.
    static std::string Prefix(int line) {
        return "KesLib/KESUTIL/tests/KesDebugLogTest.cpp(" + std::to_string(line) + "): ";
    }
};

// The three newlines are the time text's own final newline and the two the start line adds.
const std::regex kStartLine(
    R"(Kes Debug Output : Started:- [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n\n\n)");

TEST_F(KesDebugLogTest, FirstWriteStartsTheFileLaterWritesAppend) {
    // The first write opens with "wt", so this earlier content must not survive.
    KesWriteHostFile(Host("C:\\debug.txt"), "an earlier run\n");
    // The line number of the KES_DEBUG_LOG call below, which its prefix must name.
    const int first = __LINE__ + 1;
    KES_DEBUG_LOG("Increment the ref-count\n");
    const int second = __LINE__ + 1;
    KES_DEBUG_LOG("count=%d\n", 2);

    const std::string log = LogFile();
    std::smatch start;
    ASSERT_TRUE(std::regex_search(log, start, kStartLine, std::regex_constants::match_continuous))
        << log;
    EXPECT_EQ(log.substr(start.length()),
              Prefix(first) + "Increment the ref-count\n" + Prefix(second) + "count=2\n");
}

TEST_F(KesDebugLogTest, AnUnwritableLogCostsOnlyTheFileAndTheNextGoodWriteStartsIt) {
    // A directory at the log path makes every open fail.
    fs::create_directories(Host("C:\\debug.txt"));  // the file cannot be opened
    testing::internal::CaptureStderr();
    // With KES_DEBUG_OUTPUT set, the debugger output is expected on stderr, so the text still
    // arrives there although the file write fails.
    setenv("KES_DEBUG_OUTPUT", "1", 1);
    KesDebugLog("lost to the file\n");
    unsetenv("KES_DEBUG_OUTPUT");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("lost to the file\n"), std::string::npos);

    fs::remove(Host("C:\\debug.txt"));
    // The failed open left firstWrite set, so this write truncates the file and starts it with a
    // start line.
    KesDebugLog("kept\n");
    const std::string log = LogFile();
    std::smatch start;
    ASSERT_TRUE(std::regex_search(log, start, kStartLine, std::regex_constants::match_continuous))
        << log;
    EXPECT_EQ(log.substr(start.length()), "kept\n");
}

TEST_F(KesDebugLogTest, LongTextsAreCutTo1023Characters) {
    // 2000 characters exceed wvsprintfA's 1024-byte buffer, so the log holds only the first 1023.
    KesDebugLog("%s", std::string(2000, 'x').c_str());
    const std::string log = LogFile();
    std::smatch start;
    ASSERT_TRUE(std::regex_search(log, start, kStartLine, std::regex_constants::match_continuous));
    EXPECT_EQ(log.substr(start.length()), std::string(1023, 'x'));
}

TEST_F(KesDebugLogTest, OrdinaryTracePointsWriteNothing) {
    testing::internal::CaptureStderr();
    setenv("KES_DEBUG_OUTPUT", "1", 1);
    KES_TRACE("iPercent=%d\n", 50);
    unsetenv("KES_DEBUG_OUTPUT");
    // KesTrace ignores its arguments, so neither stderr nor the log file gets anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(Host("C:\\debug.txt")));
}

}  // namespace
