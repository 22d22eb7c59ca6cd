/*
 * Finds the setup stub for a tool by building four candidate paths from the tool's own folder and
 * keeping the first one that is a regular file the process may execute. KesOwnProgram supplies the
 * tool's path, and KesDescribeFailedStubSearch turns the recorded candidates into a message.
 */
#include "KesStubLocation.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kStubName = "kessetup";

bool IsProgram(const fs::path& path) {
    std::error_code error;
    // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
    // counts as no program.
    return fs::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

KesStubSearch KesFindSetupStub(const fs::path& toolPath) {
    const fs::path folder = toolPath.parent_path();
    KesStubSearch search;
    search.tried = {
        folder / kStubName,
        // tools/<tool>/<tool> beside WinApps/KesSetup/kessetup in a build tree
        (folder / ".." / ".." / "WinApps" / "KesSetup" / kStubName).lexically_normal(),
        (folder / KES_STUB_FROM_BINDIR).lexically_normal(),
        fs::path(KES_STUB_INSTALLED),
    };
    // The first hit wins, so the order of tried sets the precedence; tried keeps all four paths
    // even after a hit.
    for (const fs::path& candidate : search.tried) {
        if (IsProgram(candidate)) {
            search.found = candidate;
            break;
        }
    }
    return search;
}

fs::path KesOwnProgram() {
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self;
}

std::string KesDescribeFailedStubSearch(const KesStubSearch& search) {
    std::string text = std::string("no setup program (") + kStubName + ") found; looked for: ";
    for (size_t i = 0; i < search.tried.size(); ++i)
        text += (i ? ", " : "") + search.tried[i].string();
    return text;
}
