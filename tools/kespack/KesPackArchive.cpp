/*
 * Builds the product's ZIP archive with minizip and checks an archive against the manifest with
 * the setup's own archive reader. KesPackBuildArchive first resolves every distinct manifest file
 * to a path under the source folder and sums their sizes, so a missing file fails before the
 * archive is created. AddEntry then streams each file into its entry through one shared buffer,
 * advancing a running byte count that drives the progress line. KesPackCheckArchive passes the
 * archive's absolute path, in the ANSI code page, to KesZipCheckInstall and gathers its findings
 * into one exception.
 */
#include "KesPackArchive.h"

#include <minizip/zip.h>

#include <cstdio>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "KesMachine.h"
#include "KesPackOutput.h"
#include "KesPackText.h"
#include "KesToolProgress.h"
#include "KesZipEntryPath.h"
#include "KesZipInstallCheck.h"

namespace {

// One 1 MiB block (1 << 20 bytes), allocated once per archive and reused for every entry.
constexpr size_t kBlock = 1 << 20;

// Where a file of the manifest is read from: its name below the folder, by the
// rules the setup writes it by, so that no name reaches outside the folder.
std::filesystem::path SourcePath(const std::filesystem::path& folder, const KesPackFile& file) {
    // KesZipResolveEntryPath splits the entry name into folders and a file name the way the setup
    // does; a name it refuses is an error here, before any byte is read.
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(file.name.c_str(), 0, false, false, path))
        throw std::runtime_error(file.sourceName + ": not a file name the setup can install");
    std::filesystem::path source = folder;
    // The parts come back in the ANSI code page and are converted to UTF-8 one by one, so the path
    // gets one folder level per part.
    for (const std::string& part : path.folders)
        source /= kes::machine::Utf8FromAnsi(part);
    return source / kes::machine::Utf8FromAnsi(path.file);
}

// Lets a unique_ptr close the FILE on every way out of AddEntry, the throws included.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The distinct files, in manifest order, as the setup would find them.
std::vector<const KesPackFile*> DistinctFiles(const KesPackManifest& manifest) {
    std::vector<const KesPackFile*> files;
    std::set<std::string> seen;
    // Names are compared lowercased, so 'A.TXT' and 'a.txt' make one entry, taken from the first
    // manifest line that names it; later duplicates are skipped.
    for (const KesPackFile& file : manifest.files)
        if (seen.insert(KesPackLower(file.name)).second)
            files.push_back(&file);
    return files;
}

void AddEntry(zipFile zip, const KesPackFile& file, const std::filesystem::path& source,
              const KesPackManifest& manifest, std::vector<char>& block, uint64_t& done,
              uint64_t total, KesToolProgress& progress) {
    const File in(std::fopen(source.c_str(), "rb"));
    if (!in)
        throw std::runtime_error("cannot read " + source.string() + ": " + KesPackReason());
    zip_fileinfo info{};
    // tm_mon counts from 0, hence month - 1; the other fields are copied as the manifest gives
    // them.
    info.tmz_date.tm_year = manifest.date.year;
    info.tmz_date.tm_mon = manifest.date.month - 1;
    info.tmz_date.tm_mday = manifest.date.day;
    info.tmz_date.tm_hour = manifest.date.hour;
    info.tmz_date.tm_min = manifest.date.minute;
    info.tmz_date.tm_sec = manifest.date.second;
    info.external_fa = 0x20;  // the archive attribute, as Windows sets it
    // Method 0 stores the bytes unchanged; otherwise every entry is deflated at the highest level.
    const int method = manifest.storeOnly ? 0 : Z_DEFLATED;
    const int level = manifest.storeOnly ? 0 : Z_BEST_COMPRESSION;
    // Large files get zip64 fields; small ones stay as every reader knows them.
    std::error_code error;
    // Example: a 5 GB file gets 1 (zip64) and a 10 MB file gets 0. If the size cannot be read,
    // file_size returns uintmax_t(-1), which also selects zip64.
    const int zip64 = std::filesystem::file_size(source, error) >= 0xFFFFFFFFull ? 1 : 0;
    if (zipOpenNewFileInZip64(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              method, level, zip64) != ZIP_OK)
        throw std::runtime_error("cannot add " + file.sourceName + " to the archive");
    size_t got;
    // fread returns 0 both at end of file and on a read error, so ferror after the loop tells the
    // two apart.
    while ((got = std::fread(block.data(), 1, block.size(), in.get())) > 0) {
        if (zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(got)) != ZIP_OK)
            throw std::runtime_error("cannot write the archive: " + KesPackReason());
        // done runs across all entries, so against the total summed in KesPackBuildArchive the
        // progress covers the whole archive, not one file.
        done += got;
        progress.Show("compressing " + file.sourceName, done, total);
    }
    if (std::ferror(in.get()))
        throw std::runtime_error("cannot read " + source.string() + ": " + KesPackReason());
    // Closing the entry finishes its sizes and CRC; a failure here fails the build like any write
    // failure.
    if (zipCloseFileInZip(zip) != ZIP_OK)
        throw std::runtime_error("cannot write the archive: " + KesPackReason());
}

}  // namespace

void KesPackBuildArchive(const KesPackManifest& manifest, const std::filesystem::path& folder,
                         const std::filesystem::path& archive, KesToolProgress& progress) {
    // All sizes are gathered first, so a missing or unreadable source file throws before the
    // archive file is created.
    const std::vector<const KesPackFile*> files = DistinctFiles(manifest);
    uint64_t total = 0;
    for (const KesPackFile* file : files) {
        std::error_code error;
        const std::filesystem::path source = SourcePath(folder, *file);
        const uint64_t size = std::filesystem::file_size(source, error);
        if (error)
            throw std::runtime_error("cannot read " + source.string() + ": " + error.message());
        total += size;
    }
    // APPEND_STATUS_CREATE makes a new file at archive, replacing one already there.
    const zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot write " + archive.string() + ": " + KesPackReason());
    std::vector<char> block(kBlock);
    uint64_t done = 0;
    try {
        for (const KesPackFile* file : files)
            AddEntry(zip, *file, SourcePath(folder, *file), manifest, block, done, total, progress);
    } catch (...) {
        zipClose(zip, nullptr);
        progress.Clear();
        throw;
    }
    progress.Clear();
    // Closing writes the central directory, so the archive is complete only once this succeeds.
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot write the archive: " + KesPackReason());
}

void KesPackCheckArchive(const std::filesystem::path& path, const KesPackManifest& manifest,
                         bool readData, KesToolProgress& progress) {
    // The archive reader the setup installs with, on the very file.
    const std::string readerPath =
        kes::machine::AnsiFromUtf8(std::filesystem::absolute(path).lexically_normal().string());
    // Every manifest name goes to the check, duplicates included, whereas the build writes each
    // name once.
    std::vector<std::string> names;
    for (const KesPackFile& file : manifest.files)
        names.push_back(file.name);
    // The callback receives the reader's bytes done and total, feeding the same progress line as
    // the build.
    const KesZipInstallCheck check = KesZipCheckInstall(
        readerPath.c_str(), names, readData, false, [&progress](uint64_t done, uint64_t total) {
            progress.Show("checking the archive", done, total);
        });
    progress.Clear();
    // listed false means the reader could not list the archive at all; that is reported alone,
    // before any per-file faults.
    if (!check.listed)
        throw std::runtime_error(path.filename().string() + ": " + kKesZipUnlistedText);
    if (check.faults.empty())
        return;
    // Each fault comes back in the ANSI code page and goes on its own indented line, so one
    // exception reports them all.
    std::string faults;
    for (const std::string& fault : check.faults)
        faults += "\n  " + kes::machine::Utf8FromAnsi(fault);
    throw std::runtime_error("the archive cannot be installed:" + faults);
}
