// Whether the chosen root can be a machine, and whether a file a program was
// given can be read, asked before anything is written or waited on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "KesMachine.h"

namespace kes::machine {
namespace {

// Room for the machine's own paths below the root within the host's limit.
constexpr size_t kLongestRoot = 1024;

std::string Kind(const struct stat& status) {
    if (S_ISDIR(status.st_mode))
        return "a folder";
    if (S_ISFIFO(status.st_mode))
        return "a FIFO";
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return "a device";
    if (S_ISSOCK(status.st_mode))
        return "a socket";
    return "a file";
}

// Why folder cannot hold what a machine writes there; empty when it can.
std::string FolderProblem(const std::filesystem::path& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return folder.string() + " cannot be looked at: " + std::strerror(errno);
    if (!S_ISDIR(status.st_mode))
        return folder.string() + " is " + Kind(status) + ", not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return folder.string() + " cannot be written: " + std::strerror(errno);
    return {};
}

}  // namespace

std::string RootWriteProblem() {
    if (const char* configured = std::getenv("KES_ROOT"); configured && !*configured)
        return "KES_ROOT is set but empty: name the machine's folder, or unset it for the "
               "default machine";
    const std::filesystem::path root = ChosenRoot();
    if (root.native().size() > kLongestRoot)
        return "the machine root " + root.string() + " is too long (" +
               std::to_string(root.native().size()) + " bytes; at most " +
               std::to_string(kLongestRoot) + ")";
    // A root still to be made is made inside the nearest folder that exists.
    std::filesystem::path existing = root;
    struct stat status {};
    while (lstat(existing.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR) &&
           existing.has_relative_path())
        existing = existing.parent_path();
    std::string problem = FolderProblem(existing);
    for (const char* inside : {"C", "state"}) {
        if (problem.empty() && existing == root &&
            lstat((root / inside).c_str(), &status) == 0)
            problem = FolderProblem(root / inside);
    }
    if (problem.empty())
        return {};
    return "the machine root " + root.string() + " cannot be a machine: " + problem;
}

std::string GivenFileProblem(const std::filesystem::path& path) {
    // Opened without waiting: a FIFO with no writer would hold the program
    // for ever.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return "cannot read " + path.string() + ": " + std::strerror(errno);
    struct stat status {};
    const bool examined = fstat(descriptor, &status) == 0;
    close(descriptor);
    if (!examined)
        return "cannot read " + path.string() + ": " + std::strerror(errno);
    if (!S_ISREG(status.st_mode))
        return path.string() + " is " + Kind(status) + ", not a file to read";
    return {};
}

}  // namespace kes::machine
