#include "KesPackArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <set>
#include <stdexcept>

#include "KesMachine.h"
#include "KesPackOutput.h"
#include "KesPackText.h"
#include "KesZipEntryPath.h"
#include "KesZipMemoryStream.h"

namespace {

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

void AddEntry(zipFile zip, const KesPackFile& file, const std::string& content,
              const KesPackManifest& manifest) {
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
    if (zipOpenNewFileInZip(zip, file.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                            level) != ZIP_OK)
        throw std::runtime_error("cannot add " + file.sourceName + " to the archive");
    const size_t step = 1 << 20;
    for (size_t done = 0; done < content.size(); done += step) {
        const auto count = static_cast<unsigned>(std::min(step, content.size() - done));
        if (zipWriteInFileInZip(zip, content.data() + done, count) != ZIP_OK)
            throw std::runtime_error("cannot compress " + file.sourceName);
    }
    if (zipCloseFileInZip(zip) != ZIP_OK)
        throw std::runtime_error("cannot finish " + file.sourceName);
}

}  // namespace

KesBytes KesPackBuildArchive(const KesPackManifest& manifest, const std::filesystem::path& folder) {
    KesBytes bytes;
    zlib_filefunc_def io = KesZipMemoryIo(bytes);
    const zipFile zip = zipOpen2("archive", APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip)
        throw std::runtime_error("cannot start the archive");
    std::set<std::string> added;
    try {
        for (const KesPackFile& file : manifest.files) {
            if (!added.insert(KesPackLower(file.name)).second)
                continue;
            AddEntry(zip, file, KesPackReadFile(SourcePath(folder, file)), manifest);
        }
    } catch (...) {
        zipClose(zip, nullptr);
        throw;
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot finish the archive");
    return bytes;
}

void KesPackCheckArchive(const KesBytes& bytes, const KesPackManifest& manifest) {
    KesBytes copy = bytes;
    zlib_filefunc_def io = KesZipMemoryIo(copy);
    const unzFile zip = unzOpen2("archive", &io);
    if (!zip)
        throw std::runtime_error("the archive is not a readable ZIP archive");
    std::string missing;
    for (const KesPackFile& file : manifest.files)
        if (unzLocateFile(zip, file.name.c_str(), 2) != UNZ_OK)
            missing += " " + file.sourceName;
    unzClose(zip);
    if (!missing.empty())
        throw std::runtime_error("the archive lacks:" + missing);
}
