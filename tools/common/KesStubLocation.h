// Where a tool finds the setup program that packages are appended to: beside
// the tool itself, in the build tree the tool was built in, or in the install
// prefix's libexec/kessetup/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct KesStubSearch {
    std::filesystem::path found;                // empty when no place held it
    std::vector<std::filesystem::path> looked;  // every place tried, in order
};

// The places, in order: beside the running tool, the build tree's
// WinApps/KesSetup/, the libexec/kessetup/ of the prefix the tool sits in,
// and the libexec/kessetup/ of the prefix it was built for.
KesStubSearch KesFindStub();

// "no setup program found; looked in: A, B, C" for an error message.
std::string KesDescribeStubSearch(const KesStubSearch& search);
