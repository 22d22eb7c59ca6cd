// Runs programs of the suite with their own working folder and environment,
// and keeps what they printed: to their end, or started now and waited for
// later (several at once, or one to be signalled while it works).
#pragma once

#include <sys/types.h>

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

struct KesStartedProcess {
    pid_t pid = -1;
    int outputFd = -1;
};

KesStartedProcess KesStartProcess(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& workingFolder,
                                  const std::map<std::string, std::string>& environment);

// Waits for the process to end, killing it after timeoutSeconds.
KesProcessResult KesWaitProcess(const KesStartedProcess& process, int timeoutSeconds);

KesProcessResult KesRunProcess(const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingFolder,
                               const std::map<std::string, std::string>& environment,
                               int timeoutSeconds);
