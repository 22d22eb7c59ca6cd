// The process entry: installs the display driver the environment chooses,
// makes the program's command line from the arguments, starts the program in
// the folder it was launched from and hands over to WinMain, as the system's
// start-up code does. Host paths reach the program only in their Windows form.
// Without a driver the program does not start at all.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "KesAnsiText.h"
#include "KesDisplayDriverChoice.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesUser32.h"

namespace {

std::string ProgramName(const char* argv0) {
    const std::string_view path = argv0 != nullptr ? argv0 : "";
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void ReportNoWindowsForm(const std::string& program, const std::string& host,
                         const std::string& what, const std::string& problem) {
    std::fprintf(stderr, "%s: %s %s has no Windows path: %s\n", program.c_str(), what.c_str(),
                 host.c_str(), problem.c_str());
}

std::string LaunchingFolder() {
    std::string folder(4096, '\0');
    if (getcwd(folder.data(), folder.size()) == nullptr) {
        return {};
    }
    folder.resize(folder.find('\0'));
    return folder;
}

// A host path as the user typed it: absolute, or relative with '/' and
// nothing that marks a Windows path (a drive, a backslash).
bool LooksLikeHostPath(std::string_view argument) {
    if (!argument.empty() && argument[0] == '/') {
        return true;
    }
    const bool drive = argument.size() >= 2 && argument[1] == ':';
    return !drive && argument.find('/') != std::string_view::npos &&
           argument.find('\\') == std::string_view::npos;
}

// The command line is Windows-1252 text, as every string the program handles.
// A host path becomes its Windows form; an argument that is not UTF-8 is
// taken to be Windows-1252 already.
std::string AnsiArgument(const std::string& program, const std::string& launchingFolder,
                         const std::string& argument) {
    if (LooksLikeHostPath(argument) && (argument[0] == '/' || !launchingFolder.empty())) {
        const std::string host = argument[0] == '/' ? argument : launchingFolder + "/" + argument;
        const kes::machine::WindowsForm form = kes::machine::WindowsFormOf(host);
        if (!form.path.empty()) {
            return form.path;
        }
        ReportNoWindowsForm(program, argument, "the path", form.problem);
    }
    return kes::kernel32::IsValidUtf8(argument) ? kes::machine::AnsiFromUtf8(argument) : argument;
}

// The process starts in the folder it was launched from, or in C:\ when
// that folder has no Windows path.
void StartInLaunchingFolder(const std::string& program, const std::string& launchingFolder) {
    if (launchingFolder.empty()) {
        return;
    }
    const kes::machine::WindowsForm form = kes::machine::WindowsFormOf(launchingFolder);
    if (form.path.empty() || !SetCurrentDirectoryA(form.path.c_str())) {
        ReportNoWindowsForm(program, launchingFolder, "the launching folder",
                            form.problem.empty() ? "it cannot be entered" : form.problem);
        std::fprintf(stderr, "%s: starting in C:\\\n", program.c_str());
    }
}

// Without a command line the program opens the package appended to itself:
// a folder Windows cannot name cannot hold it.
void CheckOwnFolder(const std::string& program) {
    std::string own(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", own.data(), own.size());
    if (length <= 0) {
        return;
    }
    own.resize(static_cast<size_t>(length));
    const kes::machine::WindowsForm form = kes::machine::WindowsFormOf(own);
    if (form.path.empty()) {
        ReportNoWindowsForm(program, own, "the program", form.problem);
    }
}

void AskToClose(int /*signal*/) {
    KesRequestClose();
}

// TERM, INT and HUP ask the program to close, as a user's Cancel would, so
// that it cleans up; the same signal again ends it at once. A signal the
// process was started to ignore stays ignored.
void CatchCloseSignals() {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = AskToClose;
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A machine root that cannot be used ends the run before anything is made.
    std::string problem = kes::machine::RootProblem();
    if (problem.empty())
        problem = kes::machine::RootWriteProblem();
    if (!problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", ProgramName(argc > 0 ? argv[0] : nullptr).c_str(),
                     problem.c_str());
        return 1;
    }
    // Before the driver: one that takes the terminal puts its own in their place.
    CatchCloseSignals();
    KesDriverChoice choice = KesChooseDisplayDriver();
    if (!choice.driver) {
        std::fputs(choice.problem.c_str(), stderr);
        return choice.exitCode;
    }
    KesSetDisplayDriver(std::move(choice.driver));
    const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
    const std::string launchingFolder = LaunchingFolder();
    StartInLaunchingFolder(program, launchingFolder);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += AnsiArgument(program, launchingFolder, argv[i]);
    }
    if (argc <= 1) {
        CheckOwnFolder(program);
    }
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), 1 /* SW_SHOWNORMAL */);
}
