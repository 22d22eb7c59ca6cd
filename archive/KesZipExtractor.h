// Takes one named entry of the installation's ZIP archive into a directory.
#pragma once

#include <cstdint>

#include "KesString.h"
#include "KesZipListing.h"

class KesZipExtractor {
public:
    KesZipExtractor() = default;
    ~KesZipExtractor();
    KesZipExtractor(const KesZipExtractor&) = delete;
    KesZipExtractor& operator=(const KesZipExtractor&) = delete;

    // Extracts the first entry whose name equals name (ASCII letters folded)
    // into directory, which is created when missing and left as the current
    // directory. False when the archive cannot be read, the entry is missing,
    // or its extraction failed.
    bool ExtractEntry(const char* name, const char* directory, bool stripPaths);

    // Names the entry likely asked for after the next ExtractEntry (null:
    // none known), so that its data may be decoded while that one is written.
    void SetFollowingEntry(const char* name) { strFollowingName = name ? name : ""; }

    // Sets the mark of every record before the terminator.
    static void SetAllMarks(KesZipListing* listing, bool mark);

    int32_t iLastResult = 0;  // status of the last extraction that got that far
    KesString strArchivePath;

private:
    void ReleaseListing();
    // Extracts the named entry of the current listing into the current directory.
    bool ExtractHere(const char* name, bool stripPaths);

    // The archive stays open from one entry to the next while it is unchanged.
    KesZipListing* pListing = nullptr;
    KesString strFollowingName;
};
