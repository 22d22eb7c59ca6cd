#include "KesInfoExtract.h"

#include <set>
#include <stdexcept>

#include "KesInfoArchive.h"
#include "KesInfoDescription.h"
#include "KesMachine.h"
#include "KesZipEntryPath.h"

std::filesystem::path KesInfoSafeName(const KesInfoEntry& entry) {
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(entry.name.c_str(), entry.flags, false, false, path))
        return {};
    std::filesystem::path relative;
    for (const std::string& folder : path.folders)
        relative /= kes::machine::Utf8FromAnsi(folder);
    return relative / kes::machine::Utf8FromAnsi(path.file);
}

namespace {

bool Inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::string root = std::filesystem::canonical(folder).string() + "/";
    const std::string candidate = std::filesystem::canonical(path).string() + "/";
    return candidate.compare(0, root.size(), root) == 0;
}

}  // namespace

KesInfoExtraction KesInfoExtract(KesInfoArchive& archive, const KesSetupDescription& description,
                                 const std::filesystem::path& folder, bool force,
                                 KesToolProgress& progress, std::FILE* out) {
    KesInfoExtraction extraction;
    std::vector<std::string>& faults = extraction.faults;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        faults.push_back("cannot make " + folder.string() + ": " + made.message());
        extraction.writeFailed = true;
        return extraction;
    }
    std::set<const KesInfoEntry*> done;
    for (const KesSetupFile& file : description.files) {
        const std::string name(file.strName, file.strName.GetLength());
        const std::string shown = kes::machine::Utf8FromAnsi(name);
        const KesInfoEntry* entry = archive.Find(name);
        if (!entry) {
            faults.push_back(shown + ": not in the archive");
            continue;
        }
        if (!done.insert(entry).second)
            continue;
        const std::filesystem::path relative = KesInfoSafeName(*entry);
        if (relative.empty()) {
            faults.push_back(shown + ": refused, not a name the setup would write");
            continue;
        }
        try {
            const std::filesystem::path target = folder / relative;
            std::error_code error;
            if (!force && std::filesystem::symlink_status(target, error).type() !=
                              std::filesystem::file_type::not_found)
                throw std::runtime_error(relative.string() +
                                         ": exists already (give --force to replace it)");
            std::filesystem::create_directories(target.parent_path(), error);
            if (error)
                throw KesInfoWriteError("cannot make " + target.parent_path().string() + ": " +
                                        error.message());
            // A link among the folders must not lead the file elsewhere.
            if (!Inside(folder, target.parent_path()))
                throw std::runtime_error(shown + ": refused, its folder leads outside the target");
            archive.Extract(*entry, target, progress);
            std::fprintf(out, "extracted %s (%llu bytes)\n", relative.c_str(),
                         static_cast<unsigned long long>(entry->size));
        } catch (const KesInfoWriteError& error) {
            faults.push_back(error.what());
            extraction.writeFailed = true;
        } catch (const std::exception& error) {
            faults.push_back(error.what());
        }
    }
    return extraction;
}
