// The archive reader on archives of many small entries: the cost of listing
// and finding one entry again and again, and of taking out every entry.
#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesMachineTesting.h"
#include "KesZipExtractor.h"

namespace fs = std::filesystem;

namespace {

// A machine root of its own, removed at exit.
struct BenchMachine {
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the unique folder name. KES_ROOT
    // is set before ResetForTests so that the machine is rebuilt under that folder.
    BenchMachine() {
        std::string pattern = (fs::temp_directory_path() / "kes-zip-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        setenv("KES_ROOT", root.c_str(), 1);
        kes::machine::ResetForTests();
    }
    ~BenchMachine() { fs::remove_all(root); }
    fs::path root;
};

BenchMachine& Machine() {
    // A function-local static is made on the first call and destroyed at exit, so every benchmark
    // shares one root and the archives already built in it.
    static BenchMachine machine;
    return machine;
}

// C:\WINDOWS\TEMP\many<count>.zip with count entries of 1 to 8 KiB.
std::string ManyEntryArchive(int count) {
    // Called first so that KES_ROOT is set before ToHost maps the path.
    Machine();
    const std::string windowsPath = "C:\\WINDOWS\\TEMP\\many" + std::to_string(count) + ".zip";
    const fs::path host = kes::machine::ToHost(windowsPath);
    // An archive with this count built by an earlier benchmark is reused; for example, both
    // ExtractEveryEntry runs with 10000 share one.
    if (fs::exists(host))
        return windowsPath;
    zipFile zip = zipOpen64(host.c_str(), APPEND_STATUS_CREATE);
    // Seeded with the count, so a given count always yields the same sizes and contents.
    std::mt19937 random(count);
    std::string data;
    for (int i = 0; i < count; ++i) {
        // The size is 1024 plus 0 to 7167 bytes, so it ranges from 1024 to 8191 bytes.
        data.resize(1024 + random() % (7 * 1024));
        for (char& c : data)
            c = static_cast<char>('a' + random() % 16);
        const std::string name = "files/entry" + std::to_string(i) + ".dat";
        zip_fileinfo info{};
        // Every entry gets the same fixed stamp rather than a zero date.
        info.dosDate = 0x52AE5167;
        // Deflate at level 6, with no extra fields or comment.
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              6, 0);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return windowsPath;
}

void ListAndFind(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string archive = ManyEntryArchive(count);
    int i = 0;
    for (auto _ : state) {
        // The listing is rebuilt inside the loop, so each iteration times listing plus one lookup.
        KesZipListing* listing = ListArchive(archive.c_str(), nullptr, nullptr);
        // The upper-case name differs in case from the stored one, and i % count cycles through
        // all the entries.
        const std::string name = "FILES/ENTRY" + std::to_string(i++ % count) + ".DAT";
        KesZipExtractor::SetAllMarks(listing, false);
        benchmark::DoNotOptimize(KesZipFindEntry(listing, name.c_str()));
        FreeListing(listing);
    }
}
BENCHMARK(ListAndFind)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The second argument 1: the order is announced first, as the setup program
// does, so that entries are decoded ahead on a second thread.
void ExtractEveryEntry(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    KesZipExtractor extractor;
    extractor.strArchivePath = ManyEntryArchive(count).c_str();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("files/entry" + std::to_string(i) + ".dat");
    int round = 0;
    for (auto _ : state) {
        // Each round writes into a fresh folder, C:\Bench0, C:\Bench1 and so on.
        const std::string target = "C:\\Bench" + std::to_string(round++);
        if (state.range(1) != 0)
            extractor.ExpectEntries(names);
        for (const std::string& name : names) {
            if (!extractor.ExtractEntry(name.c_str(), target.c_str(), false))
                state.SkipWithError("extraction failed");
        }
        state.PauseTiming();
        SetCurrentDirectoryA("C:\\");
        fs::remove_all(kes::machine::ToHost(target));
        state.ResumeTiming();
    }
    // Items counted per run, for example 1 × 10000 entries.
    state.SetItemsProcessed(state.iterations() * count);
}
// Each configuration extracts every entry once. The two 10000 runs differ only in whether
// ExpectEntries is called first.
BENCHMARK(ExtractEveryEntry)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
