/*
 * Draws one percentage line on standard error, rewritten in place with a carriage return, only
 * when stderr is a terminal and the total is at least 8 MiB. Clear erases it, and the destructor
 * calls Clear, so a shown line never outlives the object.
 */
#include "KesToolProgress.h"

#include <unistd.h>

#include <cstdio>

namespace {

constexpr uint64_t kLongWork = 8u << 20;

}  // namespace

KesToolProgress::KesToolProgress() : bTerminal(isatty(STDERR_FILENO) != 0) {}

KesToolProgress::~KesToolProgress() {
    Clear();
}

void KesToolProgress::Show(const std::string& what, uint64_t done, uint64_t total) {
    if (!bTerminal || total < kLongWork)
        return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == iLastPercent)
        return;
    iLastPercent = percent;
    std::fprintf(stderr, "\r%s %3d%%", what.c_str(), percent);
    std::fflush(stderr);
    bShown = true;
}

void KesToolProgress::Clear() {
    if (!bShown)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    bShown = false;
    iLastPercent = -1;
}
