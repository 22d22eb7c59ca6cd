/*
 * Prints the --version line: the tool, the package and KES_VERSION.
 */
#include "KesToolVersion.h"

#include <cstdio>

void KesPrintVersion(const char* tool) {
    std::printf("%s (kessetup) %s\n", tool, KES_VERSION);
}
