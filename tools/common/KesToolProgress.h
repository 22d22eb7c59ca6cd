// A progress line on the terminal for long work; silent when standard error
// is not a terminal or the work is short, so that output stays stable.
#pragma once

#include <cstdint>
#include <string>

class KesToolProgress {
public:
    KesToolProgress();
    ~KesToolProgress();
    KesToolProgress(const KesToolProgress&) = delete;
    KesToolProgress& operator=(const KesToolProgress&) = delete;

    void Show(const std::string& what, uint64_t done, uint64_t total);
    // Clears the line before other output.
    void Clear();

private:
    bool bTerminal;
    bool bShown = false;
    int iLastPercent = -1;
};
