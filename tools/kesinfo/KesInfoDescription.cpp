/*
 * Turns KesReadSetupDescription's result into the description, or into a std::runtime_error naming
 * what was missing or cut short. For a cut among the records, the message counts the records read
 * against iFileCount, as in "after 3 of 10 file records".
 */
#include "KesInfoDescription.h"

#include <stdexcept>
#include <string>

KesSetupDescription KesInfoReadDescription(KesFolderFile& container) {
    KesSetupDescription description;
    switch (KesReadSetupDescription(container, description)) {
    case KesDescriptionRead::Whole:
        break;
    case KesDescriptionRead::NoEntry:
        throw std::runtime_error("the package has no setup description (entry 1)");
    case KesDescriptionRead::HeaderCut:
        throw std::runtime_error("the setup description is cut short in its header");
    case KesDescriptionRead::RecordsCut:
        throw std::runtime_error("the setup description is cut short after " +
                                 std::to_string(description.files.size()) + " of " +
                                 std::to_string(description.info.iFileCount) + " file records");
    }
    return description;
}
