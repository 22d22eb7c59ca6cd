// A fresh modelled machine for each test: KES_ROOT points at a new temporary
// folder for the length of the test, and the folder is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class KesTestMachine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host path of a Windows path on this machine.
    std::filesystem::path Host(const std::string& windowsPath) const;

    std::filesystem::path root;
};

// Reads a whole host file; empty when it cannot be read.
std::string KesReadHostFile(const std::filesystem::path& path);
void KesWriteHostFile(const std::filesystem::path& path, const std::string& bytes);
// Takes every write bit off a host file, as the machine marks a file read-only.
void KesMakeHostFileReadOnly(const std::filesystem::path& path);
