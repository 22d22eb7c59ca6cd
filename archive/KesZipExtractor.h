// Takes one named entry of the installation's ZIP archive into a directory.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "KesString.h"
#include "KesZipListing.h"
#include "KesZipWrittenEntry.h"

class KesZipExtractor {
public:
    KesZipExtractor() = default;
    ~KesZipExtractor();
    KesZipExtractor(const KesZipExtractor&) = delete;
    KesZipExtractor& operator=(const KesZipExtractor&) = delete;

    // Extracts the first entry whose name equals name (ASCII letters folded)
    // into directory, which is created when missing and left as the current
    // directory. False when the archive cannot be read, the entry is missing,
    // or its extraction failed. With unlanded, the entry's file is written
    // whole and checked but has no name until unlanded->Land().
    bool ExtractEntry(const char* name, const char* directory, bool stripPaths,
                      KesZipWrittenEntry* unlanded = nullptr);

    // The names of the entries the caller will ask for from now on, in order,
    // so that their data may be decoded while earlier ones are written. Asking
    // for another entry ends the plan.
    void ExpectEntries(std::vector<std::string> names);

    // Sets the mark of every record before the terminator.
    static void SetAllMarks(KesZipListing* listing, bool mark);

    // The names an entry is written under until it is complete, as a search
    // pattern; each such file is claimed while in use.
    static constexpr const char* kTemporaryPattern = "~KSZ*.TMP";

    int32_t iLastResult = 0;  // status of the last extraction that got that far
    KesString strArchivePath;
    // Set by a caller that keeps the archive as it is while it extracts (its
    // own claimed temporary file): the archive is looked at when it is
    // listed, not again before every entry.
    bool bArchiveHeld = false;

private:
    void ReleaseListing();
    // Extracts the named entry of the current listing into the current directory.
    bool ExtractHere(const char* name, bool stripPaths, KesZipWrittenEntry* unlanded);
    // Hands the rest of the caller's order to the listing, to decode ahead.
    void PlanListing();
    // Counts name as taken in the caller's order, or ends the order when it is another.
    void FollowPlan(const char* name);

    // The archive stays open from one entry to the next while it is unchanged.
    KesZipListing* pListing = nullptr;
    // The one record of pListing marked, once every other mark was cleared:
    // an archive of n entries costs no n marks cleared and looked at per entry.
    static constexpr int32_t kMarksUnknown = -2;
    int32_t soleMark = kMarksUnknown;
    std::vector<std::string> expectedNames;
    size_t expectedAt = 0;                   // names taken so far
    std::set<std::string> sweptDirectories;  // of abandoned temporary files
};
