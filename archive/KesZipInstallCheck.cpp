/*
 * Lists the archive with the setup's reader, looks each name up as the setup would, and, when
 * asked, verifies entries with KesZipVerifyEntry, collecting one line of text per fault. Named
 * entries are kept in a set, so duplicates collapse and entries are read in archive order; faults
 * of named and unnamed entries go to separate lists. Progress is reported in compressed bytes
 * after each entry read.
 */
#include "KesZipInstallCheck.h"

#include <algorithm>
#include <set>

#include "KesZipCatalog.h"
#include "KesZipListing.h"

const char* const kKesZipUnlistedText =
    "the setup's archive reader refuses the archive (no intact central directory, or entries "
    "that share their bytes)";

namespace {

// Frees the listing on every way out.
struct Listing {
    // Count and status are not wanted, so null is passed for both.
    explicit Listing(const char* path) : listing(ListArchive(path, nullptr, nullptr)) {}
    ~Listing() { FreeListing(listing); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    KesZipListing* listing;
};

// Folding with KesZipFoldAscii keeps the distance blind to ASCII case.
std::string Folded(const std::string& name) {
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), KesZipFoldAscii);
    return folded;
}

// Edits (insert, delete, replace) from one folded name to the other.
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the classic edit-distance table; diagonal holds the previous row's value at j −
    // 1. Example: "setup.ex" against "setup.exe" gives 1.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The name the setup finds an entry by; the stored one when it has none.
std::string NameAt(const KesZipListing* listing, int32_t index) {
    std::string name;
    // Falls back to the stored name when KesZipEntryAnsiName fails.
    return KesZipEntryAnsiName(listing, index, name) ? name : listing->entries[index].name;
}

// "not in the archive", with the names it holds when they are few, else the
// nearest one.
std::string NotThere(const KesZipListing* listing, const std::string& name) {
    // Up to 8 names are listed in full; beyond that, only the nearest, with ties going to the
    // lowest index because the comparison is strict.
    constexpr int32_t kFewNames = 8;
    const int32_t count = KesZipListingCount(listing);
    std::string text = name + ": not in the archive";
    if (count == 0)
        return text + " (it is empty)";
    if (count <= kFewNames) {
        text += " (it holds";
        for (int32_t i = 0; i < count; ++i)
            text += std::string(i ? ", " : " ") + NameAt(listing, i);
        return text + ")";
    }
    const std::string folded = Folded(name);
    int32_t nearest = 0;
    size_t best = SIZE_MAX;
    for (int32_t i = 0; i < count; ++i) {
        const size_t distance = Distance(folded, Folded(NameAt(listing, i)));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return text + " (" + std::to_string(count) + " entries; the nearest is " +
           NameAt(listing, nearest) + ")";
}

}  // namespace

KesZipInstallCheck KesZipCheckInstall(const char* readerPath, const std::vector<std::string>& names,
                                      bool readData, bool readUnnamed,
                                      const KesZipCheckProgress& progress) {
    KesZipInstallCheck check;
    const Listing listed(readerPath);
    KesZipListing* listing = listed.listing;
    // A refused listing returns listed false and no faults.
    if (!listing)
        return check;
    check.listed = true;
    // The entries the setup takes out: the first of each name, as it finds it.
    std::set<int32_t> named;
    for (const std::string& name : names) {
        const int32_t index = KesZipFindEntry(listing, name.c_str());
        if (index < 0)
            check.faults.push_back(NotThere(listing, name));
        else if (KesZipIsFolderEntry(listing->entries[index]))
            check.faults.push_back(NameAt(listing, index) +
                                   ": a folder's entry, which the setup refuses to take out as a "
                                   "file");
        else
            named.insert(index);
    }
    if (!readData)
        return check;
    const int32_t count = KesZipListingCount(listing);
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        if (readUnnamed || named.count(i))
            total += static_cast<uint64_t>(listing->entries[i].compressedSize);
    uint64_t done = 0;
    for (int32_t i = 0; i < count; ++i) {
        const bool taken = named.count(i) > 0;
        if (!taken && !readUnnamed)
            continue;
        const KesZipEntry& entry = listing->entries[i];
        std::string fault;
        // An encrypted entry is a fault only when named; unnamed ones are passed over silently.
        if (entry.encrypted) {
            if (taken)
                fault = NameAt(listing, i) +
                        ": encrypted: the setup passes it over and installs nothing in its place";
        } else if (const int32_t status = KesZipVerifyEntry(listing, i); status != KesZipOk) {
            fault = NameAt(listing, i) + ": " + KesZipStatusText(status);
        }
        if (!fault.empty())
            (taken ? check.faults : check.unnamedFaults).push_back(fault);
        done += static_cast<uint64_t>(entry.compressedSize);
        if (progress)
            progress(done, total);
    }
    return check;
}
