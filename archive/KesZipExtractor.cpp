#include "KesZipExtractor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KesCrt.h"
#include "KesKernel32.h"
#include "KesTempCleanup.h"

namespace {

bool IsDirectory(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsCurrentDirectory(const char* directory) {
    char current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    return length > 0 && length < sizeof current && std::strcmp(current, directory) == 0;
}

// Creates every missing level of the directory (the caller may name a new
// folder several levels below an existing one), noting in made those it
// made, and enters it.
bool EnterDirectory(const char* directory, std::vector<std::string>& made) {
    const std::string path = directory;
    const auto makeLevel = [&made](const std::string& level) {
        if (!IsDirectory(level.c_str()) && crt::MakeDirectory(level.c_str()) == 0)
            made.push_back(level);
    };
    for (size_t at = 0; (at = path.find_first_of("\\/", at + 1)) != std::string::npos;) {
        const std::string level = path.substr(0, at);
        if (!level.empty() && level.back() != ':')
            makeLevel(level);
    }
    makeLevel(path);
    return crt::ChangeDirectory(directory) == 0;
}

// A failed entry leaves none of the folders made for it; leaving them makes
// the current directory the root of the drive, as removing a folder does.
void RemoveMadeLevels(const std::vector<std::string>& made) {
    if (made.empty())
        return;
    if (const std::string& first = made.front(); first.size() >= 2 && first[1] == ':')
        crt::ChangeDirectory((first.substr(0, 2) + "\\").c_str());
    for (auto level = made.rbegin(); level != made.rend(); ++level)
        RemoveDirectoryA(level->c_str());
}

}  // namespace

KesZipExtractor::~KesZipExtractor() {
    ReleaseListing();
}

void KesZipExtractor::ReleaseListing() {
    FreeListing(pListing);
    pListing = nullptr;
    soleMark = kMarksUnknown;
}

bool KesZipExtractor::ExtractEntry(const char* name, const char* directory, bool stripPaths,
                                   KesZipWrittenEntry* unlanded) {
    if (!pListing || !(bArchiveHeld ? KesZipListingIsOf(pListing, strArchivePath)
                                    : KesZipListingIsCurrent(pListing, strArchivePath))) {
        ReleaseListing();
        int32_t count = 0;
        int32_t status = 0;
        pListing = ListArchive(strArchivePath, &count, &status);
        soleMark = kMarksUnknown;
        if (!pListing)
            return false;
        PlanListing();
    }
    FollowPlan(name);
    // Extracting relative to some other directory would put the file in the
    // wrong place. Entry after entry goes to the same folder: being there is
    // enough, and the folder is looked at again only when the entry failed.
    const bool wasThere = IsCurrentDirectory(directory);
    std::vector<std::string> made;
    if (!wasThere && !EnterDirectory(directory, made)) {
        RemoveMadeLevels(made);
        return false;
    }
    // An entry's temporary file left by a killed run goes when a run writes
    // to that folder again.
    if (sweptDirectories.insert(directory).second)
        KesRemoveAbandonedIn(directory, {kTemporaryPattern});
    bool extracted = ExtractHere(name, stripPaths, unlanded);
    // The folder was taken away since the last entry: made again, the entry is tried once more.
    if (!extracted && wasThere && !IsDirectory(directory))
        extracted =
            EnterDirectory(directory, made) && pListing && ExtractHere(name, stripPaths, unlanded);
    if (!extracted)
        RemoveMadeLevels(made);
    return extracted;
}

bool KesZipExtractor::ExtractHere(const char* name, bool stripPaths, KesZipWrittenEntry* unlanded) {
    if (soleMark == kMarksUnknown)
        SetAllMarks(pListing, false);
    else if (soleMark >= 0)
        pListing->marks[soleMark] = 0;
    soleMark = -1;
    const int32_t entry = KesZipFindEntry(pListing, name);
    if (entry < 0)
        return false;
    // The caller asks for a file: a folder entry under its name would be
    // recorded as one and could never be removed as one.
    if (KesZipIsFolderEntry(pListing->entries[entry])) {
        iLastResult = KesZipErrorUnsafeName;
        return false;
    }
    pListing->marks[entry] = 1;
    soleMark = entry;
    iLastResult = KesZipExtractSoleMark(pListing, entry, stripPaths, unlanded);
    // An archive found changed or damaged is read afresh for the next entry.
    if (iLastResult == KesZipErrorArchive)
        ReleaseListing();
    return iLastResult >= 0;
}

void KesZipExtractor::ExpectEntries(std::vector<std::string> names) {
    expectedNames = std::move(names);
    expectedAt = 0;
    if (pListing)
        PlanListing();
}

void KesZipExtractor::PlanListing() {
    if (expectedAt >= expectedNames.size())
        return;
    std::vector<int32_t> order;
    order.reserve(expectedNames.size() - expectedAt);
    for (size_t k = expectedAt; k < expectedNames.size(); ++k)
        order.push_back(KesZipFindEntry(pListing, expectedNames[k].c_str()));
    KesZipExpectEntries(pListing, order.data(), static_cast<int32_t>(order.size()));
}

void KesZipExtractor::FollowPlan(const char* name) {
    if (expectedAt < expectedNames.size() && expectedNames[expectedAt] == name)
        ++expectedAt;
    else
        expectedNames.clear();
}

void KesZipExtractor::SetAllMarks(KesZipListing* listing, bool mark) {
    std::fill_n(listing->marks, KesZipListingCount(listing), static_cast<int16_t>(mark ? 1 : 0));
}
