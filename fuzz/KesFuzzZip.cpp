// A ZIP archive as the installation meets it: listed, each entry looked up by
// its name as stored and in its Windows-1252 form, then extracted in that
// order (decoded ahead, as the setup plans it) into a folder of a scratch
// machine. Nothing may change outside that folder, and an entry that fails
// leaves no file there.
#include <cstdlib>
#include <string>
#include <vector>

#include "KesFuzzFile.h"
#include "KesFuzzMachine.h"
#include "KesMachine.h"
#include "KesZipListing.h"

namespace {

constexpr size_t kMostNames = 8;

std::vector<std::string> NamesToAskFor(const char* path) {
    std::vector<std::string> names;
    int32_t count = 0;
    int32_t status = 0;
    KesZipListing* listing = ListArchive(path, &count, &status);
    if (!listing)
        return names;
    if (count != KesZipListingCount(listing) || listing->entries[count].size != -1)
        std::abort();
    for (int32_t i = 0; i < count && names.size() < kMostNames; ++i) {
        const std::string stored = listing->entries[i].name;
        for (const std::string& name : {stored, kes::machine::AnsiFromUtf8(stored)}) {
            const int32_t found = KesZipFindEntry(listing, name.c_str());
            if (found < -1 || found >= count)
                std::abort();
        }
        names.push_back(stored);
        const std::string ansi = kes::machine::AnsiFromUtf8(stored);
        if (ansi != stored && names.size() < kMostNames)
            names.push_back(ansi);
    }
    FreeListing(listing);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const KesFuzzMachine machine;
    const std::string& path = KesFuzzWrite(data, size);
    const std::vector<std::string> names = NamesToAskFor(path.c_str());
    // The setup keeps the archive's folders; the other way is taken too.
    const bool stripPaths = size > 0 && (data[size - 1] & 1);

    machine.ExtractEach(path.c_str(), names, stripPaths);
    return 0;
}
