#include "KesInfoExtract.h"

#include <set>
#include <sstream>
#include <stdexcept>

#include "KesInfoArchive.h"
#include "KesInfoDescription.h"
#include "KesMachine.h"

std::filesystem::path KesInfoSafeName(const std::string& stored) {
    std::string name = stored;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':'))
        return {};
    std::filesystem::path relative;
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..")
            return {};
        relative /= kes::machine::Utf8FromAnsi(part);
    }
    return relative;
}

namespace {

bool Inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    const std::string root = std::filesystem::canonical(folder).string() + "/";
    const std::string candidate = std::filesystem::canonical(path).string() + "/";
    return candidate.compare(0, root.size(), root) == 0;
}

}  // namespace

std::vector<std::string> KesInfoExtract(KesInfoArchive& archive,
                                        const KesInfoDescription& description,
                                        const std::filesystem::path& folder, bool force,
                                        KesToolProgress& progress, std::FILE* out) {
    std::vector<std::string> faults;
    std::filesystem::create_directories(folder);
    std::set<const KesInfoEntry*> done;
    for (const KesInfoFile& file : description.files) {
        const std::string shown = kes::machine::Utf8FromAnsi(file.name);
        const KesInfoEntry* entry = archive.Find(file.name);
        if (!entry) {
            faults.push_back(shown + ": not in the archive");
            continue;
        }
        if (!done.insert(entry).second)
            continue;
        const std::filesystem::path relative = KesInfoSafeName(entry->name);
        if (relative.empty()) {
            faults.push_back(shown + ": refused, the name leaves the target folder");
            continue;
        }
        try {
            const std::filesystem::path target = folder / relative;
            std::error_code error;
            if (!force && std::filesystem::symlink_status(target, error).type() !=
                              std::filesystem::file_type::not_found)
                throw std::runtime_error(relative.string() +
                                         ": exists already (give --force to replace it)");
            std::filesystem::create_directories(target.parent_path());
            // A link among the folders must not lead the file elsewhere.
            if (!Inside(folder, target.parent_path()))
                throw std::runtime_error(shown + ": refused, its folder leads outside the target");
            archive.Extract(*entry, target, progress);
            std::fprintf(out, "extracted %s (%llu bytes)\n", relative.string().c_str(),
                         static_cast<unsigned long long>(entry->size));
        } catch (const std::exception& error) {
            faults.push_back(error.what());
        }
    }
    return faults;
}
