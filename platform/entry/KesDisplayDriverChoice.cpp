// Which display driver runs: KES_UI, with the headless driver's settings from
// KES_UI_SCRIPT and KES_UI_TRANSCRIPT; without it a window, else the terminal.
#include "KesDisplayDriverChoice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "KesFltkDriver.h"
#include "KesHeadlessDriver.h"
#include "KesMachine.h"
#include "KesTextDriver.h"
#include "KesUiScript.h"

namespace {

// These are the two exit statuses a refusal carries; main returns them unchanged.
constexpr int kNoWindow = 1;
constexpr int kBadSettings = 2;

// An unset variable and an empty one read the same, so an empty KES_UI behaves as if it were
// unset.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whatever goes to the null device is read by nobody: the transcript is
// then not even made (lines for every file of a large product).
bool IsNullDevice(const struct stat& device) {
    // Device numbers are compared rather than paths, so any other name or descriptor for the null
    // device is recognised too; if /dev/null itself cannot be examined, nothing counts as null.
    struct stat null {};
    return S_ISCHR(device.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           device.st_rdev == null.st_rdev;
}

bool NobodyReads(const std::string& path) {
    struct stat device {};
    return stat(path.c_str(), &device) == 0 && IsNullDevice(device);
}

bool NobodyReadsStandardError() {
    struct stat device {};
    return fstat(STDERR_FILENO, &device) == 0 && IsNullDevice(device);
}

// Every refusal has a null driver, which tells the caller not to start the program, and its
// message always ends with "Nothing was changed."
KesDriverChoice Refusal(int exitCode, const std::string& problem) {
    return {nullptr, "kessetup: " + problem + "\nNothing was changed.\n", exitCode};
}

KesDriverChoice NoWindow(const std::string& why) {
    return Refusal(kNoWindow, "cannot open the setup window: " + why +
                                  ".\nTo install without a window, run it in a terminal of at "
                                  "least 80x24, run kesinstall (an\nunattended install with every "
                                  "default), or set KES_UI=headless with the user's\nactions in "
                                  "KES_UI_SCRIPT.");
}

bool AtTerminal() {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

// An empty noWindow means KES_UI=text asked for the terminal directly; otherwise it holds why no
// window opened, and the terminal's own failure is added to that reason.
KesDriverChoice MakeText(const std::string& noWindow) {
    std::string why;
    if (auto driver = KesTextDriver::Open(why))
        return {std::move(driver), {}, 0};
    if (noWindow.empty())
        return Refusal(kNoWindow, "cannot run the setup in the terminal: " + why + ".");
    return NoWindow(noWindow + ", and " + why);
}

KesDriverChoice MakeHeadless() {
    std::string script;
    // The whole script is parsed before any driver exists, so a mistyped action stops the run at
    // once. Without KES_UI_SCRIPT the script stays empty.
    if (const std::string path = Environment("KES_UI_SCRIPT"); !path.empty()) {
        if (const std::string problem = kes::machine::GivenFileProblem(path); !problem.empty())
            return Refusal(kBadSettings, "the UI script: " + problem);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Refusal(kBadSettings,
                           "cannot read the UI script " + path + ": " + std::strerror(errno));
        std::ostringstream text;
        text << in.rdbuf();
        script = text.str();
        std::vector<std::string> errors;
        KesParseUiScript(script, errors);
        if (!errors.empty()) {
            std::string problem = "the UI script " + path + " holds lines that are not actions:";
            for (const std::string& error : errors)
                problem += "\n  " + error;
            return Refusal(kBadSettings, problem);
        }
    }
    // Standard error is the default transcript; the no-op deleter keeps the shared pointer from
    // ever deleting std::cerr.
    std::shared_ptr<std::ostream> transcript(&std::cerr, [](std::ostream*) {});
    if (const std::string path = Environment("KES_UI_TRANSCRIPT"); !path.empty()) {
        // A transcript bound for the null device gets no stream at all, so none is written.
        if (NobodyReads(path))
            return {std::make_unique<KesHeadlessDriver>(script, nullptr), {}, 0};
        auto file = std::make_shared<std::ofstream>(path, std::ios::binary | std::ios::trunc);
        // A transcript file that cannot be opened is not fatal: the run goes on and writes to
        // standard error instead.
        if (*file)
            transcript = file;
        else
            std::cerr << "kessetup: cannot write the UI transcript " << path
                      << "; it goes to standard error\n";
    } else if (NobodyReadsStandardError()) {
        // When standard error itself goes to the null device, the headless driver gets no
        // transcript stream either.
        transcript.reset();
    }
    return {std::make_unique<KesHeadlessDriver>(script, transcript), {}, 0};
}

}  // namespace

KesDriverChoice KesChooseDisplayDriver() {
    const std::string name = Environment("KES_UI");
    if (name == "headless")
        return MakeHeadless();
    if (name == "text")
        return MakeText({});
    // An empty KES_UI and "fltk" both take the window-first path below; any other name is refused
    // with status 2.
    if (name != "fltk" && !name.empty())
        return Refusal(kBadSettings,
                       "KES_UI=" + name + " names no display driver (fltk, text or headless)");
    const std::string display = Environment("DISPLAY");
    std::string why = "no display (DISPLAY is not set)";
    // Without DISPLAY, no attempt is made to open the FLTK window.
    if (!display.empty()) {
        if (auto driver = KesFltkDriver::Open())
            return {std::move(driver), {}, 0};
        why = "the display " + display + " cannot be reached";
    }
    // A person at a terminal gets the wizard there; without one nobody is
    // there to answer, and nothing changes.
    if (name.empty() && AtTerminal())
        return MakeText(why);
    // This is reached with KES_UI=fltk, or with KES_UI unset and no terminal on both standard
    // input and output; the message says why no window opened.
    return NoWindow(why);
}
