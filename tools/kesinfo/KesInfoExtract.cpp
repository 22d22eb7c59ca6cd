/*
 * Extracts the files a setup description names from the archive listing into a folder, refusing
 * what the setup would refuse. KesInfoExtract walks the description's files in order. It looks
 * each one up by name, skips an entry already written, and maps it to a relative path through
 * KesInfoSafeName. It checks that the target does not exist and that the target's folder stays
 * inside the output folder, then hands the entry to WriteEntry. WriteEntry streams the verified
 * data into an exclusive temporary file that becomes the target only on success; a WriteError
 * marks a fault of the local file system and sets writeFailed.
 */
#include "KesInfoExtract.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <stdexcept>

#include "KesInfoDescription.h"
#include "KesInfoReport.h"
#include "KesMachine.h"
#include "KesToolProgress.h"
#include "KesZipEntryPath.h"
#include "KesZipListing.h"

std::filesystem::path KesInfoSafeName(const KesZipListing* listing, int32_t index) {
    // The setup refuses a folder's entry asked for as a file.
    if (KesZipIsFolderEntry(listing->entries[index]))
        return {};
    // The path is resolved from the name and flags as meant; a name the resolver rejects gives an
    // empty path, which the caller refuses.
    const KesZipEntryFacts facts = KesZipFactsOf(listing, index);
    KesZipEntryPath path;
    if (!KesZipResolveEntryPath(facts.meantName, facts.meantFlags, false, false, path))
        return {};
    std::filesystem::path relative;
    for (const std::string& folder : path.folders)
        relative /= kes::machine::Utf8FromAnsi(folder);
    return relative / kes::machine::Utf8FromAnsi(path.file);
}

namespace {

// A file that could not be written, as opposed to an entry that could not be read.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool Inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
    // canonical resolves links and ".." in both paths, so a folder reached through a link compares
    // by where it really is. The trailing "/" keeps /out/a from matching /out/ab.
    const std::string root = std::filesystem::canonical(folder).string() + "/";
    const std::string candidate = std::filesystem::canonical(path).string() + "/";
    return candidate.compare(0, root.size(), root) == 0;
}

// The entry's date as the file's time, read as local time like the setup does.
bool SetDate(const std::filesystem::path& path, const KesZipEntry& entry) {
    std::tm local{};
    local.tm_year = entry.year - 1900;
    local.tm_mon = entry.month - 1;
    local.tm_mday = entry.day;
    local.tm_hour = entry.hour;
    local.tm_min = entry.minute;
    local.tm_sec = entry.second;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1))
        return true;  // no date worth keeping
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Writes the entry at index to target through a temporary file that becomes
// target, with the entry's date, only once the reader has read the whole
// entry and found it sound; WriteError when the file cannot be written.
void WriteEntry(KesZipListing* listing, int32_t index, const std::string& shown,
                const std::filesystem::path& target, KesToolProgress& progress) {
    const KesZipEntry& entry = listing->entries[index];
    // Checked before any temporary file is made, so nothing is left behind.
    if (entry.encrypted)
        throw std::runtime_error(shown +
                                 ": encrypted: the setup passes it over and installs nothing");
    std::filesystem::path temporary = target;
    temporary += ".kesinfo-tmp";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // never write through a link left there
    // The x mode fails if the temporary name exists again, so a link placed there after the
    // removal is not followed.
    std::FILE* file = std::fopen(temporary.c_str(), "wbx");
    if (!file)
        throw WriteError("cannot write " + temporary.string() + ": " + std::strerror(errno));
    int writeError = 0;
    uint64_t done = 0;
    // Returning false stops verification after a failed write; the write error is then reported
    // ahead of the status.
    const int32_t status = KesZipVerifyEntry(listing, index, [&](const uint8_t* data, size_t size) {
        if (std::fwrite(data, 1, size, file) != size) {
            writeError = errno;
            return false;
        }
        done += size;
        progress.Show("extracting " + shown, done, static_cast<uint64_t>(entry.size));
        return true;
    });
    if (std::fclose(file) != 0 && !writeError)
        writeError = errno;
    progress.Clear();
    // The date is set only when the whole entry verified and was written.
    if (status == KesZipOk && !writeError && !SetDate(temporary, entry))
        writeError = errno;
    if (status != KesZipOk || writeError) {
        std::filesystem::remove(temporary, ignored);
        if (writeError)
            throw WriteError("cannot write " + target.string() + ": " + std::strerror(writeError));
        throw std::runtime_error(shown + ": " + KesZipStatusText(status));
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        std::filesystem::remove(temporary, ignored);
        throw WriteError("cannot write " + target.string() + ": " + std::strerror(error));
    }
}

}  // namespace

KesInfoExtraction KesInfoExtract(KesZipListing* listing, const KesSetupDescription& description,
                                 const std::filesystem::path& folder, bool force,
                                 KesToolProgress& progress, std::FILE* out) {
    KesInfoExtraction extraction;
    std::vector<std::string>& faults = extraction.faults;
    std::error_code made;
    // An existing folder is no error; a failure here ends the run as a write failure before any
    // entry is tried.
    std::filesystem::create_directories(folder, made);
    if (made) {
        faults.push_back("cannot make " + folder.string() + ": " + made.message());
        extraction.writeFailed = true;
        return extraction;
    }
    // Several records may name one entry; done keeps it from being written or reported twice,
    // refused ones included.
    std::set<int32_t> done;
    for (const KesSetupFile& file : description.files) {
        // The stored length is used, so the name is taken whole rather than cut at a zero byte.
        const std::string name(file.strName, file.strName.GetLength());
        const std::string shown = kes::machine::Utf8FromAnsi(name);
        // A negative index is taken to mean no entry matched.
        const int32_t index = KesZipFindEntry(listing, name.c_str());
        if (index < 0) {
            faults.push_back(shown + ": not in the archive");
            continue;
        }
        if (!done.insert(index).second)
            continue;
        const std::filesystem::path relative = KesInfoSafeName(listing, index);
        if (relative.empty()) {
            faults.push_back(shown + ": refused, not a name the setup would write");
            continue;
        }
        try {
            const std::filesystem::path target = folder / relative;
            std::error_code error;
            // symlink_status does not follow links, so even a dangling link at the target counts
            // as existing.
            if (!force && std::filesystem::symlink_status(target, error).type() !=
                              std::filesystem::file_type::not_found)
                throw std::runtime_error(relative.string() +
                                         ": exists already (give --force to replace it)");
            std::filesystem::create_directories(target.parent_path(), error);
            if (error)
                throw WriteError("cannot make " + target.parent_path().string() + ": " +
                                 error.message());
            // A link among the folders must not lead the file elsewhere.
            if (!Inside(folder, target.parent_path()))
                throw std::runtime_error(shown + ": refused, its folder leads outside the target");
            // Messages from here on show the entry's name from the listing, not the description's
            // name.
            WriteEntry(listing, index, KesInfoShownName(listing, index), target, progress);
            std::fprintf(out, "extracted %s (%llu bytes)\n", relative.c_str(),
                         static_cast<unsigned long long>(listing->entries[index].size));
        } catch (const WriteError& error) {
            // This handler comes first because WriteError derives from std::runtime_error and
            // would otherwise be caught by the general handler.
            faults.push_back(error.what());
            extraction.writeFailed = true;
        } catch (const std::exception& error) {
            faults.push_back(error.what());
        }
    }
    return extraction;
}
