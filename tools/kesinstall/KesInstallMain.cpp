// kesinstall: installs a product without a user, through the setup program
// run headless with a script of answers, and tells the result by its exit
// status (KesInstallOutcome.h).
#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "KesDestinationCheck.h"
#include "KesInstallOptions.h"
#include "KesInstallOutcome.h"
#include "KesInstallPackage.h"
#include "KesInstallRun.h"
#include "KesInstallScript.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesStubLocation.h"
#include "KesUninstallRecord.h"

namespace fs = std::filesystem;

namespace {

// The answers listed here are the ones KesInstallScript writes and the exit statuses are those of
// KesInstallOutcome.h; the text must change with them.
const char kUsage[] =
    "Usage: kesinstall [OPTION]... SETUP-OR-PACKAGE\n"
    "Installs a product without a user: the setup program (given, or the one\n"
    "installed with kesinstall for a package) runs without a window, and every\n"
    "question it asks gets the answer below.\n"
    "\n"
    "Options:\n"
    "  --dir PATH      install an animation into PATH (a path of the machine, such\n"
    "                  as C:\\Anims\\Show); refused for a screensaver\n"
    "  --reinstall     install again when the product is already installed\n"
    "  --finish        tick the finished page's box: the screensaver is made the\n"
    "                  current one, the animation is started (by default the box\n"
    "                  is left unticked: nobody may be watching; --no-finish says so)\n"
    "  --disks DIR     look for disk2.dat, disk3.dat, ... in DIR when they are not\n"
    "                  beside the package or in its sibling folders disk2, disk3, ...\n"
    "  --log FILE      keep the setup's transcript (what it showed, what was answered)\n"
    "  --machine DIR   the machine root (default $KES_ROOT, else\n"
    "                  ~/.local/share/kessetup/machine)\n"
    "  -q, --quiet     print nothing when the product is installed\n"
    "  -h, --help      show this help\n"
    "  --version       show the version\n"
    "  --              end of options\n"
    "\n"
    "Questions and their answers:\n"
    "  \"... is already installed. Do you want to re-install?\"  No (exit 4);\n"
    "                                                        Yes with --reinstall, or\n"
    "                                                        when an earlier run that\n"
    "                                                        failed left the key\n"
    "  \"Could not create uninstall information ...\"          No (exit 4)\n"
    "  the destination of an animation                       as the setup proposes;\n"
    "                                                        --dir PATH\n"
    "  \"Please insert disk N\"                                 DIR with --disks DIR;\n"
    "                                                        else Cancel (exit 5)\n"
    "  the finished page's box                               unticked; --finish\n"
    "  warnings (\"Cannot extract ...\")                       OK (exit 1)\n"
    "\n"
    "Exit status: 0 installed, 1 failed (the setup's report on standard error),\n"
    "2 bad usage, 3 cancelled, 4 declined, 5 a disk was missing.\n";

// Bad usage exits with status 2 and points to --help.
int UsageError(const std::string& problem) {
    std::fprintf(stderr, "kesinstall: %s\nTry 'kesinstall --help'.\n", problem.c_str());
    return kInstallUsage;
}

// Any other problem found before or around the run exits with status 1.
int Failure(const std::string& problem) {
    std::fprintf(stderr, "kesinstall: %s\n", problem.c_str());
    return kInstallFailed;
}

// A path as the setup program takes it: its Windows path when it lies on a
// drive of the machine, else the host path, which the machine takes too.
std::string PathForSetup(const std::string& path) {
    // A relative path only changes encoding; an absolute host path is normalised first, so
    // /a/b/../c is mapped as /a/c, and falls back to the host path when no drive holds it.
    if (path.empty() || path[0] != '/')
        return kes::machine::AnsiFromUtf8(path);
    const fs::path host = fs::path(path).lexically_normal();
    const std::string windows = kes::machine::ToWindows(host);
    return windows.empty() ? kes::machine::AnsiFromUtf8(host.string()) : windows;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file yields an empty string, which the outcome reader treats as a transcript
    // without a result.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A private folder for the script (and the transcript unless --log).
class WorkFolder {
public:
    // mkdtemp creates the folder with the random suffix filled in place; on failure path stays
    // empty, which main checks before writing anything.
    WorkFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kesinstall-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    // The error_code overload of remove_all keeps the destructor from throwing.
    ~WorkFolder() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    fs::path path;
};

// Gives, for example, "15 (Terminated)", or only the number when strsignal returns null.
std::string SignalName(int signal) {
    const char* name = strsignal(signal);
    return std::to_string(signal) + (name ? std::string(" (") + name + ")" : std::string());
}

}  // namespace

int main(int argc, char** argv) {
    KesInstallOptions options;
    std::string problem;
    // argv + 1 skips the program's own name.
    if (!KesParseInstallOptions(std::vector<std::string>(argv + 1, argv + argc), options, problem))
        return UsageError(problem);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kInstallDone;
    }
    if (options.version) {
        std::printf("kesinstall (kessetup) %s\n", KES_VERSION);
        return kInstallDone;
    }
    std::error_code error;
    // --machine sets KES_ROOT for this process before the root is checked, so every later machine
    // lookup uses it.
    if (!options.machine.empty())
        setenv("KES_ROOT", fs::absolute(options.machine, error).c_str(), 1);
    if (const std::string refused = kes::machine::RootProblem(); !refused.empty())
        return Failure(refused);
    if (const std::string unwritable = kes::machine::RootWriteProblem(); !unwritable.empty())
        return Failure(unwritable);
    // The target is made absolute and normalised once; both the package reading and the setup's
    // command line use this form.
    const fs::path target = fs::absolute(options.target, error).lexically_normal();

    KesInstallPackage package;
    if (!KesReadInstallPackage(target, package, problem))
        return Failure(problem);
    package.interrupted = KesReadProductState(package.productName) == KesProductState::Interrupted;
    const std::string product = kes::machine::Utf8FromAnsi(package.productName);
    // A screensaver's destination is fixed, so --dir is refused as bad usage before anything runs.
    if (!options.destination.empty() && !package.animation)
        return UsageError(product +
                          " is a screensaver: its files go to the Windows folders, "
                          "so --dir does not apply");

    std::vector<std::string> command;
    // An executable is run on its own; a bare package is passed as the argument of the setup stub
    // found relative to kesinstall's own program.
    if (package.program) {
        command = {target.string()};
    } else {
        const KesStubSearch stub = KesFindSetupStub(KesOwnProgram());
        if (stub.found.empty())
            return Failure(KesDescribeFailedStubSearch(stub));
        command = {stub.found.string(), target.string()};
    }
    // An empty --disks stays empty rather than being made absolute.
    const std::string disks = options.disks.empty()
                                  ? std::string()
                                  : PathForSetup(fs::absolute(options.disks, error).string());
    const std::string destination = PathForSetup(options.destination);
    // Refused here as the destination page refuses it, before anything runs.
    if (!destination.empty()) {
        // The example names the product inside the Program Files folder, for the problem text
        // only.
        const std::string example = KesProgramFilesFolder() + "\\" + package.productName;
        const KesDestinationCheck check =
            KesCheckDestination(destination.c_str(), package.longestChosenName, example);
        // A non-zero problemText means the destination page would refuse the path; its text is
        // loaded from this program's own resources.
        if (check.problemText != 0)
            return UsageError(kes::machine::Utf8FromAnsi(
                KesDestinationProblemText(GetModuleHandleA(nullptr), check)));
    }

    // The folder lives until main returns, so the script and a default transcript are removed on
    // every path out.
    const WorkFolder work;
    if (work.path.empty())
        return Failure("cannot make a folder for the setup's script");
    const fs::path script = work.path / "answers.script";
    const fs::path transcript =
        options.log.empty() ? work.path / "transcript.txt" : fs::absolute(options.log, error);
    // The script holds every answer the setup's questions will get, built from the options and
    // what the package told.
    std::ofstream(script, std::ios::binary)
        << KesInstallScript(options, package, destination, disks);
    // Truncating first keeps an earlier run's "result:" line in a reused --log file from being
    // taken as this run's outcome.
    if (!std::ofstream(transcript, std::ios::binary | std::ios::trunc))
        return Failure("cannot write the log " + transcript.string());
    // The outcome is read back from it: a device or a FIFO gives nothing back.
    if (const std::string unreadable = kes::machine::GivenFileProblem(transcript);
        !unreadable.empty())
        return Failure("cannot keep the log: " + unreadable);

    // These variables make the setup run without a window, read its answers from the script and
    // write what it showed into the transcript.
    std::map<std::string, std::string> environment = {
        {"KES_UI", "headless"},
        {"KES_UI_SCRIPT", script.string()},
        {"KES_UI_TRANSCRIPT", transcript.string()},
    };
    // run reports whether the program started, any signal that ended it, the signal passed on to
    // it, and its exit code.
    const KesSetupRun run = KesRunSetup(command, environment);
    if (!run.started)
        return Failure("cannot start the setup program " + command[0]);
    // Ended by what it was passed before it could take it as Cancel: it had
    // not started its work.
    if (run.signal != 0 && run.signal == run.passedOn) {
        std::fprintf(stderr, "kesinstall: the installation of %s was cancelled\n", product.c_str());
        return kInstallCancelled;
    }
    // Any other signal is a failure, since the setup may have stopped midway through its work.
    if (run.signal != 0)
        return Failure("the setup program was ended by signal " + SignalName(run.signal));
    // A non-zero exit code means the setup did not run; a declined or failed install is told by
    // the transcript.
    if (run.exitCode != 0)
        return Failure("the setup program did not run (exit status " +
                       std::to_string(run.exitCode) + ")");

    // The outcome's exit code becomes kesinstall's exit status.
    const KesInstallOutcome outcome = KesReadInstallOutcome(ReadFile(transcript), product);
    // The setup told why on standard error; the outcome is not known.
    if (outcome.exitCode == kInstallFailed && !options.log.empty() &&
        ReadFile(transcript).find("result: ") == std::string::npos)
        return Failure("the log " + transcript.string() +
                       " could not be written: how the installation ended is not known");
    // Success goes to standard output and --quiet silences it; every other outcome goes to
    // standard error.
    if (outcome.exitCode == kInstallDone) {
        if (!options.quiet)
            std::printf("%s\n", outcome.message.c_str());
    } else {
        std::fprintf(stderr, "kesinstall: %s\n", outcome.message.c_str());
    }
    return outcome.exitCode;
}
