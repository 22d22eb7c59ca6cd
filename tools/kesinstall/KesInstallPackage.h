// What kesinstall learns from the setup program or package before it runs
// it: whether it is a program to run itself, and the product it installs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

struct KesInstallPackage {
    bool program = false;     // an executable carrying its package
    std::string productName;  // Windows-1252
    bool animation = false;   // a file goes to a destination the user chooses
    int diskCount = 1;
    // The machine holds the key of a run of this product that did not finish.
    bool interrupted = false;
    // The longest name (with its folders) of the files that go to the
    // destination the user chooses.
    size_t longestChosenName = 0;
};

// False, with the reason in error, when the file is no install package the
// setup could open.
bool KesReadInstallPackage(const std::filesystem::path& path, KesInstallPackage& package,
                           std::string& error);
