#include "KesZipExtractor.h"

#include <algorithm>
#include <string>

#include "KesCrt.h"
#include "KesKernel32.h"

namespace {

bool IsDirectory(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates every missing level of the directory (the caller may name a new
// folder several levels below an existing one) and enters it.
bool EnterDirectory(const char* directory) {
    const std::string path = directory;
    for (size_t at = 0; (at = path.find_first_of("\\/", at + 1)) != std::string::npos;) {
        const std::string level = path.substr(0, at);
        if (!level.empty() && level.back() != ':' && !IsDirectory(level.c_str())) crt::MakeDirectory(level.c_str());
    }
    if (!IsDirectory(directory)) crt::MakeDirectory(directory);
    return crt::ChangeDirectory(directory) == 0;
}

}  // namespace

bool KesZipExtractor::ExtractEntry(const char* name, const char* directory, bool stripPaths) {
    bool result = true;
    int32_t count = 0;
    int32_t status = 0;
    KesZipListing* listing = ListArchive(strArchivePath, &count, &status);
    if (!listing) return false;
    // Extracting relative to some other directory would put the file in the wrong place.
    if (!EnterDirectory(directory)) {
        FreeListing(listing);
        return false;
    }
    SetAllMarks(listing, false);
    const int32_t entry = FindEntry(listing, name);
    if (entry < 0) {
        FreeListing(listing);
        return false;
    }
    listing->marks[entry] = 1;
    iLastResult = ExtractMarked(listing, stripPaths);
    if (iLastResult < 0) result = false;
    FreeListing(listing);
    return result;
}

void KesZipExtractor::SetAllMarks(KesZipListing* listing, bool mark) {
    std::fill_n(listing->marks, ListingCount(listing), static_cast<int16_t>(mark ? 1 : 0));
}
