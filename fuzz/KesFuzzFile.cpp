#include "KesFuzzFile.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace {

std::string MakeRoot() {
    char pattern[] = "/tmp/kes-fuzz-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root)
        std::abort();
    setenv("KES_ROOT", root, 1);
    return root;
}

}  // namespace

const std::string& KesFuzzWrite(const uint8_t* data, size_t size) {
    static const std::string path = MakeRoot() + "/input.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    return path;
}
