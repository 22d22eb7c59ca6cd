// How an unattended install ended, read from the setup program's transcript,
// as kesinstall's exit status and message.
#pragma once

#include <string>

constexpr int kInstallDone = 0;
constexpr int kInstallFailed = 1;
constexpr int kInstallUsage = 2;
constexpr int kInstallCancelled = 3;
constexpr int kInstallDeclined = 4;
constexpr int kInstallDiskMissing = 5;

struct KesInstallOutcome {
    int exitCode = kInstallFailed;
    std::string message;  // UTF-8, one line
};

// transcript: the headless transcript (UTF-8); product: the product's name (UTF-8).
KesInstallOutcome KesReadInstallOutcome(const std::string& transcript, const std::string& product);
