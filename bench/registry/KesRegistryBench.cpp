// Registry calls against one machine's store, as the setup makes them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "KesMachineTesting.h"
#include "KesRegExport.h"
#include "KesWindows.h"

namespace {

// A machine of its own for each benchmark, removed afterwards.
class BenchMachine {
public:
    // Besides the fresh root, opens or creates HKLM\SOFTWARE\Bench with full access and keeps the
    // handle in key.
    BenchMachine() {
        root = std::filesystem::temp_directory_path() /
               ("kes-bench-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        setenv("KES_ROOT", root.c_str(), 1);
        kes::machine::ResetForTests();
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr);
    }
    // The key is closed before the machine is reset and its folder removed.
    ~BenchMachine() {
        RegCloseKey(key);
        kes::machine::ResetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    HKEY key = nullptr;

private:
    static inline int count = 0;
    std::filesystem::path root;
};

void SetDword(benchmark::State& state) {
    BenchMachine machine;
    DWORD value = 0;
    for (auto _ : state) {
        // The value changes every iteration, so each call stores a new number.
        ++value;
        benchmark::DoNotOptimize(RegSetValueExA(machine.key, "UninstRefCount", 0, REG_DWORD,
                                                reinterpret_cast<const BYTE*>(&value),
                                                sizeof value));
    }
}
BENCHMARK(SetDword);

void QueryText(benchmark::State& state) {
    BenchMachine machine;
    // sizeof text counts the terminating NUL, so the stored data ends in one terminator.
    const char text[] = "C:\\WINDOWS\\UNINST~1.EXE \"Sample Saver\"";
    RegSetValueExA(machine.key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   sizeof text);
    char buffer[260];
    for (auto _ : state) {
        // Reset every iteration, because the query overwrites size with the data length.
        DWORD size = sizeof buffer;
        benchmark::DoNotOptimize(RegQueryValueExA(machine.key, "UninstallString", nullptr, nullptr,
                                                  reinterpret_cast<BYTE*>(buffer), &size));
    }
}
BENCHMARK(QueryText);

void OpenDeepKey(benchmark::State& state) {
    BenchMachine machine;
    for (auto _ : state) {
        HKEY key = nullptr;
        // A path of five components, opened and closed on each iteration.
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall",
                      0, KEY_READ, &key);
        RegCloseKey(key);
    }
}
BENCHMARK(OpenDeepKey);

// Export of a key with as many values as the argument.
void ExportKey(benchmark::State& state) {
    BenchMachine machine;
    for (int64_t i = 0; i < state.range(0); ++i) {
        // Creates File1 to FileN, each holding the same path text.
        const std::string name = "File" + std::to_string(i + 1);
        const char path[] = "C:\\PROGRA~1\\SAMPLE~1\\SAMPLE.EXE";
        RegSetValueExA(machine.key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                       sizeof path);
    }
    kes::registry::KeyPath path;
    // Parsed once outside the timing. The text string is made anew inside the loop, so its
    // allocation is timed.
    kes::registry::ParseKeyPath("HKLM\\SOFTWARE\\Bench", path);
    for (auto _ : state) {
        std::string text;
        benchmark::DoNotOptimize(kes::registry::ExportRegedit4(path, text));
    }
}
// 20,000 values: the export reads each key in one query, not one call per index.
BENCHMARK(ExportKey)->Arg(10)->Arg(100)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
