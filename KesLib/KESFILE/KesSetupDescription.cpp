/*
 * Builds and reads the package's setup description. Store writes the header, with its file count
 * taken from files, and then each record. MainFile and IsAnimation only scan the records.
 * KesReadSetupDescription opens entry 1, loads the header and then iFileCount records, and closes
 * the entry. A failed open gives NoEntry; a failure while loading closes the entry quietly and
 * gives HeaderCut or RecordsCut, depending on whether the header was already read.
 */
#include "KesSetupDescription.h"

#include "KesFileException.h"
#include "KesFolderFile.h"
#include "KesPackageFormat.h"

KesBytes KesSetupDescription::Store() const {
    // The header is copied so Store can stay const and the stored count always matches files,
    // whatever info.iFileCount holds.
    KesSetupInfo header = info;
    header.iFileCount = static_cast<uint32_t>(files.size());
    KesBytes out;
    header.Store(out);
    for (const KesSetupFile& file : files)
        file.Store(out);
    return out;
}

std::string KesSetupDescription::MainFile() const {
    std::string main;
    // Each match overwrites main, so the last main-file record wins; with roles 1 then 2, the
    // second record's name is returned.
    for (const KesSetupFile& file : files)
        if (file.iRole == KesRoleMainFile || file.iRole == KesRoleMainFileAlt)
            main.assign(file.strName, file.strName.GetLength());
    return main;
}

bool KesSetupDescription::IsAnimation() const {
    for (const KesSetupFile& file : files)
        if (file.iDestination == KesDestChosen)
            return true;
    return false;
}

namespace {

// Used only on the failure path: an exception thrown here would escape the catch block, and the
// caller would never get its result.
void CloseQuietly(KesFolderFile& container) {
    try {
        container.CloseEntry();
    } catch (const KesFileException&) {
    }
}

}  // namespace

KesDescriptionRead KesReadSetupDescription(KesFolderFile& container,
                                           KesSetupDescription& description) {
    try {
        KesOpenPackageEntry(container, KesDescriptionEntry);
    } catch (const KesFileException&) {
        return KesDescriptionRead::NoEntry;
    }
    bool inRecords = false;
    try {
        description.info.Load(container);
        // Set only once the header has loaded, so the catch can tell a cut header from cut
        // records.
        inRecords = true;
        for (uint32_t i = 0; i < description.info.iFileCount; ++i) {
            KesSetupFile file;
            file.Load(container);
            // Records are appended as they are read, so after a failure the ones already read stay
            // in description.
            description.files.push_back(file);
        }
    } catch (const KesFileException&) {
        CloseQuietly(container);
        return inRecords ? KesDescriptionRead::RecordsCut : KesDescriptionRead::HeaderCut;
    }
    container.CloseEntry();
    return KesDescriptionRead::Whole;
}
