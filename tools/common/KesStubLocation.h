// Where a tool finds the setup stub (the kessetup program that packages are
// appended to, or that runs a package named on its command line): beside the
// tool, in the build tree the tool was built in, then in the install prefix's
// libexec/kessetup/ (relative to the tool's own folder, then at the prefix
// the build was configured with).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct KesStubSearch {
    std::filesystem::path found;               // empty when no place had it
    std::vector<std::filesystem::path> tried;  // every place looked at, in order
};

// The search for a tool whose own program is toolPath.
KesStubSearch KesFindSetupStub(const std::filesystem::path& toolPath);

// The running program's own path; empty when the system does not tell.
std::filesystem::path KesOwnProgram();

// "no setup program (kessetup) found; looked for: A, B, C" for a failed search.
std::string KesDescribeFailedStubSearch(const KesStubSearch& search);
