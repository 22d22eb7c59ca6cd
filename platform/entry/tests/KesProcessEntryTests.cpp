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
    std::string errors;
    int exitCode = -1;
};

std::string Drain(int fd) {
    std::string text;
    char block[256];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
        text.append(block, static_cast<size_t>(got));
    }
    close(fd);
    return text;
}

// Runs the probe with the arguments as given, no shell in between.
ProbeRun RunProbe(std::vector<std::string> arguments) {
    int out[2];
    int err[2];
    if (pipe(out) != 0 || pipe(err) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (int fd : {out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        std::vector<char*> argv{const_cast<char*>(KES_ENTRY_PROBE)};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(KES_ENTRY_PROBE, argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProbeRun run;
    // The outputs are small enough for the pipes: one after the other cannot stall.
    run.output = Drain(out[0]);
    run.errors = Drain(err[0]);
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
    // Nobody at a screen: only a headless run starts.
    setenv("KES_UI", "headless", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ProbeRun run = RunProbe(c.arguments);
        EXPECT_EQ(run.output, "[" + std::string(c.line) + "] show=1 main=1 previous=0\n");
        EXPECT_EQ(run.exitCode, 7);  // WinMain's result
    }
    unsetenv("KES_UI");
}

// The entry installs the driver that KES_UI, KES_UI_SCRIPT and
// KES_UI_TRANSCRIPT ask for before WinMain runs.
class KesDriverChoice : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        const char* display = std::getenv("DISPLAY");
        savedDisplay = display ? display : "";
    }
    void TearDown() override {
        for (const char* name : {"KES_UI", "KES_UI_SCRIPT", "KES_UI_TRANSCRIPT"})
            unsetenv(name);
        if (!savedDisplay.empty())
            setenv("DISPLAY", savedDisplay.c_str(), 1);
        KesTestMachine::TearDown();
    }

    std::string savedDisplay;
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

TEST_F(KesDriverChoice, WithoutAScriptTheUserTakesEveryDefault) {
    const auto transcript = root / "ui.transcript";
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    EXPECT_EQ(RunProbe({"/ask", "Continue?"}).output, "answer=" + std::to_string(IDYES) + "\n");
    EXPECT_NE(KesReadHostFile(transcript).find("> answer yes (default)\n"), std::string::npos);
}

// Only an explicit headless run goes on without a person: when nobody can
// be at a screen, or the script cannot stand in, the program never starts.
TEST_F(KesDriverChoice, NoUserMeansTheProgramNeverStarts) {
    const auto script = root / "ui.script";
    KesWriteHostFile(script, "next\ntyp 1013 D:\\Anims\nuntik 1018\n");
    const auto transcript = root / "ui.transcript";
    struct Case {
        const char* ui;       // KES_UI, null for unset
        const char* display;  // DISPLAY, null for unset
        const char* script;   // KES_UI_SCRIPT, null for unset
        int exitCode;
        std::vector<std::string> told;
    };
    const std::string missing = (root / "missing.script").string();
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1, {"DISPLAY is not set", "KES_UI=headless", "kesinstall"}},
        {"fltk", nullptr, nullptr, 1, {"DISPLAY is not set", "KES_UI=headless", "kesinstall"}},
        {"fltk", ":4711", nullptr, 1, {"display :4711 cannot be reached", "kesinstall"}},
        {"window", nullptr, nullptr, 2, {"KES_UI=window names no display driver"}},
        {"headless", nullptr, missing.c_str(), 2, {"cannot read the UI script " + missing}},
        {"headless",
         nullptr,
         script.c_str(),
         2,
         {"line 2: unknown action 'typ'", "line 3: unknown action 'untik'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ui ? c.ui : "(unset)") + " " + (c.script ? c.script : ""));
        for (const auto& [name, value] :
             {std::pair{"KES_UI", c.ui}, {"DISPLAY", c.display}, {"KES_UI_SCRIPT", c.script}}) {
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
        setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
        const ProbeRun run = RunProbe({"/ask", "Install?"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, "") << "the program ran";
        for (const std::string& text : c.told) {
            EXPECT_NE(run.errors.find(text), std::string::npos) << run.errors;
        }
        EXPECT_NE(run.errors.find("Nothing was changed."), std::string::npos) << run.errors;
        EXPECT_FALSE(std::filesystem::exists(transcript));
    }
}
