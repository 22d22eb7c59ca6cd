#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KesTestMachine.h"
#include "KesWindows.h"

namespace {

struct ProbeRun {
    std::string output;
    int exitCode = -1;
};

// Runs the probe with the arguments as given, no shell in between.
ProbeRun RunProbe(std::vector<std::string> arguments) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv{const_cast<char*>(KES_ENTRY_PROBE)};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(KES_ENTRY_PROBE, argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    ProbeRun run;
    char block[256];
    for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) > 0;) {
        run.output.append(block, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(ProcessEntry, JoinsTheArgumentsIntoTheCommandLine) {
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } cases[] = {
        {{}, ""},
        {{"C:\\Packages\\saver.exe"}, "C:\\Packages\\saver.exe"},
        {{"C:\\My", "Packages\\saver.exe"}, "C:\\My Packages\\saver.exe"},
        {{"a  b", ""}, "a  b "},
        {{"/tmp/Caf\xC3\xA9.exe"}, "/tmp/Caf\xE9.exe"},  // UTF-8 becomes Windows-1252
        {{"/tmp/Caf\xE9.exe"}, "/tmp/Caf\xE9.exe"},      // not UTF-8: taken as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ProbeRun run = RunProbe(c.arguments);
        EXPECT_EQ(run.output, "[" + std::string(c.line) + "] show=1 main=1 previous=0\n");
        EXPECT_EQ(run.exitCode, 7);  // WinMain's result
    }
}

// The entry installs the driver that KES_UI, KES_UI_SCRIPT and
// KES_UI_TRANSCRIPT ask for before WinMain runs.
class KesDriverChoice : public KesTestMachine {
protected:
    void TearDown() override {
        for (const char* name : {"KES_UI", "KES_UI_SCRIPT", "KES_UI_TRANSCRIPT"})
            unsetenv(name);
        KesTestMachine::TearDown();
    }
};

TEST_F(KesDriverChoice, TheHeadlessDriverReadsItsScriptAndWritesItsTranscript) {
    const auto script = root / "ui.script";
    const auto transcript = root / "ui.transcript";
    KesWriteHostFile(script, "answer no\n");
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_SCRIPT", script.c_str(), 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    EXPECT_EQ(RunProbe({"/ask", "Continue?"}).output, "answer=" + std::to_string(IDNO) + "\n");
    EXPECT_EQ(KesReadHostFile(transcript),
              "message box \"Setup\" [question]: \"Continue?\"\n"
              "  buttons: [Yes] [No]\n"
              "> answer no\n");
}

TEST_F(KesDriverChoice, AMissingScriptLeavesTheDefaultUser) {
    const auto transcript = root / "ui.transcript";
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_SCRIPT", (root / "missing.script").c_str(), 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    EXPECT_EQ(RunProbe({"/ask", "Continue?"}).output, "answer=" + std::to_string(IDYES) + "\n");
    EXPECT_NE(KesReadHostFile(transcript).find("> answer yes (default)\n"), std::string::npos);
}
