#include "KesInfoDescription.h"

#include <stdexcept>
#include <string>

#include "KesFileException.h"
#include "KesFolderFile.h"
#include "KesPackageFormat.h"

KesSetupDescription KesInfoReadDescription(KesFolderFile& container) {
    KesSetupDescription description;
    try {
        KesOpenPackageEntry(container, KesDescriptionEntry);
    } catch (const KesFileException&) {
        throw std::runtime_error("the package has no setup description (entry 1)");
    }
    bool inRecords = false;
    try {
        description.info.Load(container);
        inRecords = true;
        // Records are taken as they come: a damaged count costs no memory.
        for (uint32_t i = 0; i < description.info.iFileCount; ++i) {
            KesSetupFile file;
            file.Load(container);
            description.files.push_back(file);
        }
    } catch (const KesFileException&) {
        container.CloseEntry();
        if (!inRecords)
            throw std::runtime_error("the setup description is cut short in its header");
        throw std::runtime_error("the setup description is cut short after " +
                                 std::to_string(description.files.size()) + " of " +
                                 std::to_string(description.info.iFileCount) + " file records");
    }
    container.CloseEntry();
    return description;
}
