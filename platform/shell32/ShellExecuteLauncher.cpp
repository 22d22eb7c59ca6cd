// Opening files: the user names a host program in KES_OPEN_WITH, which is
// started with the file's host path as its one argument, without a shell. On
// a Wine prefix without one, the prefix's Wine opens it.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesShell32.h"
#include "ShellExecuteTargets.h"

extern char** environ;

namespace {

// Launchers run on their own; the ones that have ended are reaped on the next call.
std::vector<pid_t> launched;

void ReapEndedLaunchers() {
    std::erase_if(launched, [](pid_t child) { return waitpid(child, nullptr, WNOHANG) != 0; });
}

// On a Wine prefix the file is opened as Windows would: Wine's "start" runs a
// program, or the program associated with a document, in that prefix.
INT_PTR StartWithWine(const char* file) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "WINEPREFIX=", 11) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("WINEPREFIX=" + kes::machine::Prefix()->root.string());
    std::vector<char*> variables;
    for (std::string& entry : environment)
        variables.push_back(entry.data());
    variables.push_back(nullptr);
    std::string program = "wine";
    std::string start = "start";
    std::string unixPath = "/unix";
    std::string argument = kes::machine::ToHost(file).string();
    char* arguments[] = {program.data(), start.data(), unixPath.data(), argument.data(), nullptr};
    pid_t child = 0;
    ReapEndedLaunchers();
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, variables.data()) != 0)
        return SE_ERR_NOASSOC;
    launched.push_back(child);
    return 33;
}

}  // namespace

INT_PTR KesOpenWithHostLauncher(const char* file) {
    if (GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        return SE_ERR_FNF;
    const std::string host = kes::machine::ToHost(file).string();
    if (host.empty())
        return SE_ERR_FNF;
    const char* launcher = std::getenv("KES_OPEN_WITH");
    if ((!launcher || !*launcher) && kes::machine::Prefix())
        return StartWithWine(file);
    if (!launcher || !*launcher) {
        // Nothing is started, and the user learns what would have been.
        std::fprintf(stderr,
                     "%s: no program opens %s (%s): set KES_OPEN_WITH to one that does, such "
                     "as xdg-open\n",
                     program_invocation_short_name, kes::machine::Utf8FromAnsi(file).c_str(),
                     host.c_str());
        return SE_ERR_NOASSOC;
    }

    std::string program = launcher;
    std::string argument = host;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    ReapEndedLaunchers();
    if (posix_spawnp(&child, launcher, nullptr, nullptr, arguments, environ) != 0)
        return SE_ERR_NOASSOC;
    launched.push_back(child);
    return 33;
}
