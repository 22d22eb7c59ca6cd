/*
 * Joins each disk's data entry into one temporary file, then hands that file to the archive
 * reader, first for a listing and later, through Verify, for an install check. The constructor
 * runs Join first, and only a whole join goes on to the path conversion and ListArchive, so
 * pListing stays null after any fault. Verify passes readerPath, which the constructor sets only
 * after a whole join and a successful conversion. The destructor frees the listing and removes the
 * temporary file whether or not the join succeeded.
 */
#include "KesInfoSetupReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "KesInfoPackage.h"
#include "KesMachine.h"
#include "KesSetupDescription.h"
#include "KesToolProgress.h"
#include "KesZipInstallCheck.h"
#include "KesZipListing.h"

KesInfoSetupReader::KesInfoSetupReader(const std::vector<KesInfoPart>& parts,
                                       KesToolProgress& progress,
                                       std::vector<std::string>& faults) {
    // A partial join is never listed: its faults are already recorded and pListing stays null.
    if (!Join(parts, progress, faults))
        return;
    // The reader opens files through the machine's drives: the temporary
    // folder must be on one, as the host's root is unless mapped away.
    const kes::machine::WindowsForm form = kes::machine::WindowsFormOf(path);
    // An empty Windows form means the temporary file lies on no drive of the machine; form.problem
    // says why.
    if (form.path.empty()) {
        faults.push_back("the setup's archive reader cannot open " + path.string() + ": " +
                         form.problem);
        return;
    }
    // Both ListArchive here and KesZipCheckInstall in Verify take this converted form, not the
    // host path.
    readerPath = KesInfoLibraryPath(path);
    pListing = ListArchive(readerPath.c_str(), nullptr, nullptr);
    if (!pListing)
        faults.push_back(kKesZipUnlistedText);
}

bool KesInfoSetupReader::Join(const std::vector<KesInfoPart>& parts, KesToolProgress& progress,
                              std::vector<std::string>& faults) {
    // mkostemp replaces the trailing XXXXXX in place and creates the file, so name must be a
    // writable buffer ending in those six characters; O_CLOEXEC keeps the descriptor out of child
    // processes.
    std::string name = (std::filesystem::temp_directory_path() / "kesinfo-XXXXXX").string();
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        faults.push_back("cannot join the archive in " +
                         std::filesystem::temp_directory_path().string() + ": " +
                         std::strerror(errno));
        return false;
    }
    // path is set as soon as the file exists, so the destructor removes it even when the join
    // fails below.
    path = name;
    std::FILE* out = fdopen(descriptor, "wb");
    // writeError keeps only the first error: later blocks are no longer written once it is set,
    // but iSize still counts every byte delivered.
    int writeError = out ? 0 : errno;
    bool whole = out != nullptr;
    for (const KesInfoPart& part : parts) {
        if (!whole)
            break;
        KesInfoPackage disk(part.path, part.number > 1);
        // The disks are appended in the order of parts, each data entry streamed through the
        // callback in blocks; a non-empty returned text is that disk's fault and stops the loop
        // before the next disk.
        const std::string fault = KesInfoReadDataEntry(
            disk.Container(), "disk " + std::to_string(part.number), progress,
            [this, out, &writeError](const unsigned char* bytes, size_t count) {
                if (!writeError && std::fwrite(bytes, 1, count, out) != count)
                    writeError = errno;
                iSize += count;
            });
        if (!fault.empty()) {
            faults.push_back(fault);
            whole = false;
        }
    }
    // fclose also closes the descriptor that fdopen took over, so close is called directly only
    // when fdopen failed; an error at close is kept only if no write error came first.
    if (out && std::fclose(out) != 0 && !writeError)
        writeError = errno;
    else if (!out)
        close(descriptor);
    if (writeError) {
        faults.push_back("cannot join the archive in " + path.string() + ": " +
                         std::strerror(writeError));
        whole = false;
    }
    return whole;
}

KesInfoSetupReader::~KesInfoSetupReader() {
    FreeListing(pListing);
    if (!path.empty())
        unlink(path.c_str());
}

void KesInfoSetupReader::Verify(const KesSetupDescription& description, KesToolProgress& progress,
                                std::vector<std::string>& faults,
                                std::vector<std::string>& warnings) {
    std::vector<std::string> names;
    for (const KesSetupFile& file : description.files)
        names.emplace_back(file.strName, file.strName.GetLength());
    // Every name the description lists is checked, each built with its own length; the callback
    // forwards the reader's done and total counts to the progress line.
    const KesZipInstallCheck check = KesZipCheckInstall(
        readerPath.c_str(), names, true, true, [&progress](uint64_t done, uint64_t total) {
            progress.Show("checking the archive", done, total);
        });
    // Clears the progress line once the check returns, so later output does not follow it.
    progress.Clear();
    if (!check.listed) {
        faults.push_back(kKesZipUnlistedText);
        return;
    }
    // The reader's texts are ANSI and converted to UTF-8; faults of entries no file names become
    // warnings, since the setup never extracts those entries.
    for (const std::string& fault : check.faults)
        faults.push_back(kes::machine::Utf8FromAnsi(fault));
    for (const std::string& fault : check.unnamedFaults)
        warnings.push_back(kes::machine::Utf8FromAnsi(fault) +
                           " (no file of the description names it: the setup never takes it out)");
}
