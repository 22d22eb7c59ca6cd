// File calls on one machine: path resolution in a crowded folder, and copying
// data through handles in the 64 KiB blocks the setup uses.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KesMachineTesting.h"
#include "KesWindows.h"

namespace {

class BenchMachine {
public:
    // Each instance gets its own root, named from the process id and a running counter, for
    // example kes-file-bench-<pid>-3. KES_ROOT is set before the reset so that the machine is
    // rebuilt there.
    BenchMachine() {
        root = std::filesystem::temp_directory_path() /
               ("kes-file-bench-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        setenv("KES_ROOT", root.c_str(), 1);
        kes::machine::ResetForTests();
    }
    // The reset comes before removal so that the machine no longer refers to the deleted folder.
    // Removal errors are ignored.
    ~BenchMachine() {
        kes::machine::ResetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

private:
    static inline int count = 0;
    std::filesystem::path root;
};

void CreateEmpty(const std::string& name) {
    // CREATE_ALWAYS leaves a zero-length file, replacing any earlier one, and the handle is closed
    // at once.
    CloseHandle(CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

// Looking up a name whose letter case differs from the host's: the folder is searched.
void AttributesUnderOtherCase(benchmark::State& state) {
    BenchMachine machine;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Creates Library0.dll up to Library<n-1>.dll. LIBRARY7.DLL exists for both arguments, 10
        // and 1000.
        CreateEmpty("C:\\WINDOWS\\SYSTEM\\Library" + std::to_string(i) + ".dll");
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFileAttributesA("c:\\windows\\system\\LIBRARY7.DLL"));
    }
}
BENCHMARK(AttributesUnderOtherCase)->Arg(10)->Arg(1000);

void AttributesExactCase(benchmark::State& state) {
    BenchMachine machine;
    // The same lookup with the exact stored case, for comparison.
    CreateEmpty("C:\\WINDOWS\\SYSTEM\\Library.dll");
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFileAttributesA("C:\\WINDOWS\\SYSTEM\\Library.dll"));
    }
}
BENCHMARK(AttributesExactCase);

void WriteThenReadInBlocks(benchmark::State& state) {
    BenchMachine machine;
    std::vector<char> block(65536, 'k');
    const int64_t blocks = state.range(0);
    for (auto _ : state) {
        // CREATE_ALWAYS truncates the file each round, so it always ends up at blocks × 64 KiB.
        HANDLE file = CreateFileA("C:\\WINDOWS\\TEMP\\KST1.tmp", GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
        DWORD count = 0;
        for (int64_t i = 0; i < blocks; ++i) {
            WriteFile(file, block.data(), static_cast<DWORD>(block.size()), &count, nullptr);
        }
        CloseHandle(file);
        file = CreateFileA("C:\\WINDOWS\\TEMP\\KST1.tmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
        // Reads until ReadFile fails or reports 0 bytes at the end of the file.
        while (ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &count, nullptr) &&
               count > 0) {
        }
        CloseHandle(file);
    }
    // Bytes are counted twice, once written and once read: 16 blocks move 2 MiB per iteration.
    state.SetBytesProcessed(state.iterations() * blocks * static_cast<int64_t>(block.size()) * 2);
}
BENCHMARK(WriteThenReadInBlocks)->Arg(16)->Arg(256);

void ShortPathInCrowdedFolder(benchmark::State& state) {
    BenchMachine machine;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Every name shares one long prefix containing spaces, so the folder holds many names that
        // begin alike.
        CreateEmpty("C:\\WINDOWS\\Screen Saver " + std::to_string(i) + ".scr");
    }
    char shortPath[MAX_PATH];
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GetShortPathNameA("C:\\WINDOWS\\Screen Saver 5.scr", shortPath, sizeof shortPath));
    }
}
BENCHMARK(ShortPathInCrowdedFolder)->Arg(10)->Arg(200);

}  // namespace
