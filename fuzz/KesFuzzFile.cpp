#include "KesFuzzFile.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::filesystem::path madeRoot;

// A run that ends normally takes its root along; one that found a fault
// leaves it for a look.
void RemoveRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(madeRoot, ignored);
}

std::filesystem::path MakeRoot() {
    char pattern[] = "/tmp/kes-fuzz-XXXXXX";
    const char* root = mkdtemp(pattern);
    if (!root)
        std::abort();
    const std::string machine = std::string(root) + "/machine";
    setenv("KES_ROOT", machine.c_str(), 1);
    madeRoot = root;
    std::atexit(RemoveRoot);
    return root;
}

}  // namespace

const std::filesystem::path& KesFuzzRoot() {
    static const std::filesystem::path root = MakeRoot();
    return root;
}

const std::string& KesFuzzWrite(const uint8_t* data, size_t size) {
    static const std::string path = KesFuzzRoot() / "input.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    return path;
}
