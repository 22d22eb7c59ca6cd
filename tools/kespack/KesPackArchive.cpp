#include "KesPackArchive.h"

#include <minizip/unzip.h>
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

namespace {

constexpr size_t kBlock = 1 << 20;
constexpr uint16_t kEncrypted = 0x0001;
constexpr uint32_t kDirectoryAttribute = 0x10;

// Where a file of the manifest is read from: its name below the folder, by the
// rules the setup writes it by, so that no name reaches outside the folder.
std::filesystem::path SourcePath(const std::filesystem::path& folder, const KesPackFile& file) {
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(file.name.c_str(), 0, false, false, path))
        throw std::runtime_error(file.sourceName + ": not a file name the setup can install");
    std::filesystem::path source = folder;
    for (const std::string& part : path.folders)
        source /= kes::machine::Utf8FromAnsi(part);
    return source / kes::machine::Utf8FromAnsi(path.file);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The distinct files, in manifest order, as the setup would find them.
std::vector<const KesPackFile*> DistinctFiles(const KesPackManifest& manifest) {
    std::vector<const KesPackFile*> files;
    std::set<std::string> seen;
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
    info.tmz_date.tm_year = manifest.date.year;
    info.tmz_date.tm_mon = manifest.date.month - 1;
    info.tmz_date.tm_mday = manifest.date.day;
    info.tmz_date.tm_hour = manifest.date.hour;
    info.tmz_date.tm_min = manifest.date.minute;
    info.tmz_date.tm_sec = manifest.date.second;
    info.external_fa = 0x20;  // the archive attribute, as Windows sets it
    const int method = manifest.storeOnly ? 0 : Z_DEFLATED;
    const int level = manifest.storeOnly ? 0 : Z_BEST_COMPRESSION;
    // Large files get zip64 fields; small ones stay as every reader knows them.
    std::error_code error;
    const int zip64 = std::filesystem::file_size(source, error) >= 0xFFFFFFFFull ? 1 : 0;
    if (zipOpenNewFileInZip64(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              method, level, zip64) != ZIP_OK)
        throw std::runtime_error("cannot add " + file.sourceName + " to the archive");
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), in.get())) > 0) {
        if (zipWriteInFileInZip(zip, block.data(), static_cast<unsigned>(got)) != ZIP_OK)
            throw std::runtime_error("cannot write the archive: " + KesPackReason());
        done += got;
        progress.Show("compressing " + file.sourceName, done, total);
    }
    if (std::ferror(in.get()))
        throw std::runtime_error("cannot read " + source.string() + ": " + KesPackReason());
    if (zipCloseFileInZip(zip) != ZIP_OK)
        throw std::runtime_error("cannot write the archive: " + KesPackReason());
}

// Reads the current entry to its end; empty or what is wrong with it.
std::string ReadEntry(unzFile zip, const unz_file_info64& info, std::vector<char>& block,
                      uint64_t& done, uint64_t total, KesToolProgress& progress) {
    if (info.flag & kEncrypted)
        return "it is encrypted, and the setup would pass it over";
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        return "its compression method " + std::to_string(info.compression_method) +
               " is neither stored nor deflated";
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return "its local header is damaged";
    uint64_t size = 0;
    int got;
    while ((got = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()))) >
           0) {
        size += static_cast<uint64_t>(got);
        done += static_cast<uint64_t>(got);
        progress.Show("checking the archive", done, total);
    }
    const int closed = unzCloseCurrentFile(zip);
    if (got < 0)
        return "its data is damaged";
    if (closed == UNZ_CRCERROR)
        return "its CRC-32 does not match";
    if (size != info.uncompressed_size)
        return "it holds " + std::to_string(size) + " bytes, not the " +
               std::to_string(info.uncompressed_size) + " its directory declares";
    return "";
}

}  // namespace

void KesPackBuildArchive(const KesPackManifest& manifest, const std::filesystem::path& folder,
                         const std::filesystem::path& archive, KesToolProgress& progress) {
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
    const zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot write " + archive.string() + ": " + KesPackReason());
    std::vector<char> block(kBlock);
    uint64_t done = 0;
    try {
        for (const KesPackFile* file : files)
            AddEntry(zip, *file, SourcePath(folder, *file), manifest, block, done, total,
                     progress);
    } catch (...) {
        zipClose(zip, nullptr);
        progress.Clear();
        throw;
    }
    progress.Clear();
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot write the archive: " + KesPackReason());
}

void KesPackCheckArchive(const std::filesystem::path& path, const KesPackManifest& manifest,
                         bool readData, KesToolProgress& progress) {
    const unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        throw std::runtime_error(path.filename().string() +
                                 " is not a readable ZIP archive (no central directory found)");
    std::string faults;
    const auto fault = [&faults](const std::string& text) { faults += "\n  " + text; };
    for (const KesPackFile& file : manifest.files)
        if (unzLocateFile(zip, file.name.c_str(), 2) != UNZ_OK)
            fault(file.sourceName + ": not in the archive");
    std::error_code error;
    const uint64_t total = readData ? std::filesystem::file_size(path, error) : 0;
    std::vector<char> block(kBlock);
    uint64_t done = 0;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        std::vector<char> stored(0x10000);
        if (unzGetCurrentFileInfo64(zip, &info, stored.data(), stored.size(), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
            status = UNZ_BADZIPFILE;
            break;
        }
        const std::string name(stored.data());
        const bool directory = (info.external_fa & kDirectoryAttribute) != 0;
        const std::string shown = (info.flag & 0x0800) ? name : kes::machine::Utf8FromAnsi(name);
        KesZipEntryPath where;
        if (!KesZipResolveEntryPath(name.c_str(), static_cast<uint16_t>(info.flag), directory,
                                    false, where)) {
            fault(shown + ": the setup would refuse this entry's name");
            continue;
        }
        if (!readData || directory || where.file.empty())
            continue;
        if (const std::string wrong = ReadEntry(zip, info, block, done, total, progress);
            !wrong.empty())
            fault(shown + ": " + wrong);
    }
    progress.Clear();
    unzClose(zip);
    if (status != UNZ_END_OF_LIST_OF_FILE)
        fault("the archive's central directory is damaged");
    if (!faults.empty())
        throw std::runtime_error("the archive cannot be installed:" + faults);
}
