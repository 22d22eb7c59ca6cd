// Runs one program of the suite to its end, with its own working folder and
// environment, and keeps what it printed.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct KesProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, or 0
    bool timedOut = false;
    std::string output;  // standard output and standard error, interleaved
};

KesProcessResult KesRunProcess(const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingFolder,
                               const std::map<std::string, std::string>& environment,
                               int timeoutSeconds);
