/*
 * Runs the entry probe as a child process with its output and errors captured through pipes, with
 * KES_ROOT pointing at a throwaway machine folder, and checks what reaches its WinMain. The checks
 * cover the command line built from the arguments, the folder the probe starts in, and the driver
 * that KES_UI and its companion variables install. They also cover the refusals when no driver can
 * be had, where WinMain must never run. The ProcessEntry fixture makes its folders in SetUp, sets
 * KES_UI=headless so that children inherit it, and removes both in TearDown. The KesDriverChoice
 * fixture clears the three driver variables afterwards and restores DISPLAY.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KesTestMachine.h"
#include "KesWindows.h"

namespace fs = std::filesystem;

namespace {

// Holds what one probe run left behind. exitCode stays -1 when the pipes could not be made or the
// child did not exit normally.
struct ProbeRun {
    std::string output;
    std::string errors;
    int exitCode = -1;
};

// Reads until end of file or a read error, then closes the descriptor, so each pipe end can be
// read only once.
std::string ReadAll(int descriptor) {
    std::string text;
    char block[256];
    for (ssize_t got; (got = read(descriptor, block, sizeof block)) > 0;) {
        text.append(block, static_cast<size_t>(got));
    }
    close(descriptor);
    return text;
}

// Runs the probe in folder with the arguments as given, no shell in between,
// on the machine at root.
ProbeRun RunProbe(std::vector<std::string> arguments, const fs::path& folder,
                  const fs::path& root) {
    int output[2];
    int errors[2];
    // If a pipe cannot be made, the run comes back empty with status -1 and no child is started.
    if (pipe(output) != 0 || pipe(errors) != 0) {
        return {};
    }
    const pid_t child = fork();
    // In the child, the write ends become standard output and error, and all four original
    // descriptors are closed so that only the duplicated ones stay open.
    if (child == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(errors[1], STDERR_FILENO);
        for (const int end : {output[0], output[1], errors[0], errors[1]}) {
            close(end);
        }
        // Statuses 126 (the folder cannot be entered) and 127 (the probe cannot be executed) both
        // differ from the 7 that WinMain returns.
        if (chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        // setenv runs in the child, so only the probe sees this KES_ROOT; the test process keeps
        // its own environment.
        setenv("KES_ROOT", root.c_str(), 1);
        // argv[0] is the probe's own path. The arguments are passed one by one, so no shell splits
        // or expands them.
        std::vector<char*> argv{const_cast<char*>(KES_ENTRY_PROBE)};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(KES_ENTRY_PROBE, argv.data());
        _exit(127);
    }
    // The parent closes its copies of the write ends; without this, reading would never reach end
    // of file after the child exits.
    close(output[1]);
    close(errors[1]);
    ProbeRun run;
    run.output = ReadAll(output[0]);
    run.errors = ReadAll(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal counts as -1, which matches no expected status.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The Windows form of a host path on the host drive.
std::string OnHostDrive(const fs::path& host) {
    // For example, /tmp/kes-entry-ab12 becomes Z:\tmp\kes-entry-ab12.
    std::string text = "Z:" + host.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

class ProcessEntry : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X characters in place, so pattern then names the new folder.
        std::string pattern = (fs::temp_directory_path() / "kes-entry-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        work = pattern;
        root = work / "machine";
        // The machine's C drive lives under root/C, so a host file in root/C/Setup has the Windows
        // path C:\Setup.
        fs::create_directories(root / "C" / "Setup");
        fs::create_directories(work / "media");
        // Nobody at a screen: only a headless run starts.
        setenv("KES_UI", "headless", 1);
    }
    void TearDown() override {
        // The variable was set in the test process itself, so it is removed here to keep later
        // tests from inheriting it.
        unsetenv("KES_UI");
        fs::remove_all(work);
    }

    fs::path work;
    fs::path root;
};

}  // namespace

TEST_F(ProcessEntry, JoinsTheArgumentsIntoTheCommandLine) {
    // Every case runs in work/media, so relative arguments resolve against it and the probe
    // reports it as its current folder.
    const std::string media = OnHostDrive(work / "media");
    const struct {
        std::vector<std::string> arguments;
        std::string line;
        const char* complaint;  // on standard error, when there is one
    } cases[] = {
        {{}, "", nullptr},
        {{"C:\\Packages\\saver.exe"}, "C:\\Packages\\saver.exe", nullptr},
        {{"C:\\My", "Packages\\saver.exe"}, "C:\\My Packages\\saver.exe", nullptr},
        {{"a  b", ""}, "a  b ", nullptr},
        {{"Caf\xC3\xA9.exe"}, "Caf\xE9.exe", nullptr},  // UTF-8 becomes Windows-1252
        {{"Caf\xE9.exe"}, "Caf\xE9.exe", nullptr},      // not UTF-8: taken as it is
        // Host paths, absolute or relative to the launching folder, in their Windows form.
        {{(work / "media/Caf\xC3\xA9.exe").string()}, media + "\\Caf\xE9.exe", nullptr},
        {{"Disk1/setup.exe"}, media + "\\Disk1\\setup.exe", nullptr},
        {{"../media/./Disk1/"}, media + "\\Disk1", nullptr},
        {{(root / "C/Setup/setup.exe").string()}, "C:\\Setup\\setup.exe", nullptr},
        // Names Windows cannot hold: given as they are, and the user is told why.
        {{(work / "a:b/setup.exe").string()}, (work / "a:b/setup.exe").string(), "holds ':'"},
        {{"Caf\xE9/setup.exe"}, "Caf\xE9/setup.exe", "Windows-1252 cannot show"},
        {{"media./setup.exe"}, "media./setup.exe", "ends in a dot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ProbeRun run = RunProbe(c.arguments, work / "media", root);
        // show=1 is the SW_SHOWNORMAL the entry passes, main=1 means the instance is the module's
        // own non-null handle, and previous=0 means a null previous instance.
        EXPECT_EQ(run.output, "[" + c.line + "] show=1 main=1 previous=0 in " + media + "\n");
        EXPECT_EQ(run.exitCode, 7);  // WinMain's result
        if (c.complaint) {
            // A bad path must be reported with both the general wording and its particular reason,
            // while the argument itself still reaches the command line unchanged.
            EXPECT_NE(run.errors.find("has no Windows path"), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find(c.complaint), std::string::npos) << run.errors;
        } else {
            // Arguments that convert cleanly leave standard error empty.
            EXPECT_EQ(run.errors, "");
        }
    }
}

TEST_F(ProcessEntry, StartsInTheLaunchingFolder) {
    // A colon in a folder name has no Windows form, so starting there falls back to C:\.
    fs::create_directories(work / "not:windows");
    std::ofstream(root / "drives") << "M=" << (work / "media").string() << "\n";
    const struct {
        fs::path folder;
        std::string current;
        const char* complaint;
    } cases[] = {
        {root / "C" / "Setup", "C:\\Setup", nullptr},
        {work / "media", "M:\\", nullptr},  // the letter mapped to it
        {work, OnHostDrive(work), nullptr},
        {work / "not:windows", "C:\\", "holds ':'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Each case runs without arguments, so the probe's command line must come out empty.
        const ProbeRun run = RunProbe({}, c.folder, root);
        EXPECT_EQ(run.output, "[] show=1 main=1 previous=0 in " + c.current + "\n");
        if (c.complaint) {
            EXPECT_NE(run.errors.find(c.complaint), std::string::npos) << run.errors;
            EXPECT_NE(run.errors.find("starting in C:\\"), std::string::npos) << run.errors;
        } else {
            EXPECT_EQ(run.errors, "");
        }
    }
}

// The entry installs the driver that KES_UI, KES_UI_SCRIPT and
// KES_UI_TRANSCRIPT ask for before WinMain runs.
class KesDriverChoice : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        // DISPLAY is saved because the cases below set and unset it in this process; TearDown puts
        // it back only when it had a value.
        const char* display = std::getenv("DISPLAY");
        savedDisplay = display ? display : "";
    }
    void TearDown() override {
        // All three driver settings are cleared so that later tests start with none of them.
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
    // The script holds a single action: the user answers No to the first question asked.
    KesWriteHostFile(script, "answer no\n");
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_SCRIPT", script.c_str(), 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    // The probe runs in the machine root. Its answer must be the IDNO the script gave, and the
    // transcript must record the box, its buttons and the scripted action.
    EXPECT_EQ(RunProbe({"--ask", "Continue?"}, root, root).output,
              "answer=" + std::to_string(IDNO) + "\n");
    EXPECT_EQ(KesReadHostFile(transcript),
              "message box \"Setup\" [question]: \"Continue?\"\n"
              "  buttons: [Yes] [No]\n"
              "> answer no\n");
}

TEST_F(KesDriverChoice, WithoutAScriptTheUserTakesEveryDefault) {
    const auto transcript = root / "ui.transcript";
    setenv("KES_UI", "headless", 1);
    setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
    // Without KES_UI_SCRIPT the question is answered with its default, Yes, and the transcript
    // marks that answer as a default.
    EXPECT_EQ(RunProbe({"--ask", "Continue?"}, root, root).output,
              "answer=" + std::to_string(IDYES) + "\n");
    EXPECT_NE(KesReadHostFile(transcript).find("> answer yes (default)\n"), std::string::npos);
}

// Only an explicit headless run goes on without a person: when nobody can
// be at a screen, or the script cannot stand in, the program never starts.
TEST_F(KesDriverChoice, NoUserMeansTheProgramNeverStarts) {
    const auto script = root / "ui.script";
    // The first line is a valid action, while the second and third misspell theirs, so the parse
    // must report both.
    KesWriteHostFile(script, "next\ntyp 1013 D:\\Anims\nuntik 1018\n");
    const auto transcript = root / "ui.transcript";
    struct Case {
        const char* ui;       // KES_UI, null for unset
        const char* display;  // DISPLAY, null for unset
        const char* script;   // KES_UI_SCRIPT, null for unset
        int exitCode;
        std::vector<std::string> told;
    };
    // A script path that does not exist must be refused before any driver is made.
    const std::string missing = (root / "missing.script").string();
    const Case cases[] = {
        {nullptr, nullptr, nullptr, 1, {"DISPLAY is not set", "KES_UI=headless", "kesinstall"}},
        {"fltk", nullptr, nullptr, 1, {"DISPLAY is not set", "KES_UI=headless", "kesinstall"}},
        {"fltk", ":4711", nullptr, 1, {"display :4711 cannot be reached", "kesinstall"}},
        {"window", nullptr, nullptr, 2, {"KES_UI=window names no display driver"}},
        // Output into a pipe: nobody at a terminal either.
        {"text", nullptr, nullptr, 1, {"cannot run the setup in the terminal", "not a terminal"}},
        {"headless", nullptr, missing.c_str(), 2, {"the UI script: cannot read " + missing}},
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
        // The transcript path is set in every case so that the test can show that none of them
        // ever creates the file.
        setenv("KES_UI_TRANSCRIPT", transcript.c_str(), 1);
        const ProbeRun run = RunProbe({"--ask", "Install?"}, root, root);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Empty output shows that WinMain never ran.
        EXPECT_EQ(run.output, "") << "the program ran";
        for (const std::string& text : c.told) {
            EXPECT_NE(run.errors.find(text), std::string::npos) << run.errors;
        }
        EXPECT_NE(run.errors.find("Nothing was changed."), std::string::npos) << run.errors;
        // No driver was made, so no transcript file may exist.
        EXPECT_FALSE(std::filesystem::exists(transcript));
    }
}
