#include "KesInfoSetupReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "KesInfoDisks.h"
#include "KesInfoPackage.h"
#include "KesMachine.h"
#include "KesSetupDescription.h"
#include "KesToolProgress.h"
#include "KesZipListing.h"

namespace {

std::string NameOf(const KesSetupFile& file) {
    return std::string(file.strName, file.strName.GetLength());
}

// The reader takes paths as the setup's file calls do: Windows-1252 text.
std::string ReaderPath(const std::filesystem::path& path) {
    return kes::machine::AnsiFromUtf8(std::filesystem::absolute(path).lexically_normal().string());
}

// Frees the listing on every way out.
struct Listing {
    explicit Listing(const std::filesystem::path& path)
        : listing(ListArchive(ReaderPath(path).c_str(), nullptr, nullptr)) {}
    ~Listing() { FreeListing(listing); }
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    KesZipListing* listing;
};

}  // namespace

KesInfoSetupReader::KesInfoSetupReader(const std::vector<KesInfoPart>& parts,
                                       KesToolProgress& progress,
                                       std::vector<std::string>& faults) {
    std::string name = (std::filesystem::temp_directory_path() / "kesinfo-XXXXXX").string();
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
        faults.push_back("cannot join the archive in " +
                         std::filesystem::temp_directory_path().string() + ": " +
                         std::strerror(errno));
        return;
    }
    path = name;
    std::FILE* out = fdopen(descriptor, "wb");
    int writeError = out ? 0 : errno;
    bool whole = out != nullptr;
    for (const KesInfoPart& part : parts) {
        if (!whole)
            break;
        KesInfoPackage disk(part.path, part.number > 1);
        const std::string fault =
            KesInfoReadDataEntry(disk.Container(), "disk " + std::to_string(part.number), progress,
                                 [out, &writeError](const unsigned char* bytes, size_t count) {
                                     if (!writeError && std::fwrite(bytes, 1, count, out) != count)
                                         writeError = errno;
                                 });
        if (!fault.empty()) {
            faults.push_back(fault);
            whole = false;
        }
    }
    if (out && std::fclose(out) != 0 && !writeError)
        writeError = errno;
    else if (!out)
        close(descriptor);
    if (writeError) {
        faults.push_back("cannot join the archive in " + path.string() + ": " +
                         std::strerror(writeError));
        whole = false;
    }
    bWhole = whole;
}

KesInfoSetupReader::~KesInfoSetupReader() {
    if (!path.empty())
        unlink(path.c_str());
}

void KesInfoSetupReader::Verify(const KesSetupDescription& description, KesToolProgress& progress,
                                std::vector<std::string>& faults,
                                std::vector<std::string>& warnings) {
    const Listing listed(path);
    KesZipListing* listing = listed.listing;
    if (!listing) {
        faults.push_back(
            "the setup's archive reader refuses the archive (no intact central "
            "directory, or entries that share their bytes)");
        return;
    }
    // The entries the setup takes out: the first of each name, as it finds it.
    std::set<int32_t> named;
    for (const KesSetupFile& file : description.files) {
        const int32_t index = KesZipFindEntry(listing, NameOf(file).c_str());
        if (index < 0)
            faults.push_back(kes::machine::Utf8FromAnsi(NameOf(file)) + ": not in the archive");
        else
            named.insert(index);
    }
    const int32_t count = KesZipListingCount(listing);
    uint64_t total = 0;
    for (int32_t i = 0; i < count; ++i)
        total += static_cast<uint64_t>(listing->entries[i].compressedSize);
    uint64_t done = 0;
    for (int32_t i = 0; i < count; ++i) {
        const KesZipEntry& entry = listing->entries[i];
        const bool taken = named.count(i) > 0;
        const std::string shown = kes::machine::Utf8FromAnsi(entry.name);
        if (entry.encrypted) {
            if (taken)
                faults.push_back(shown +
                                 ": encrypted: the setup passes it over and installs "
                                 "nothing in its place");
        } else if (const int32_t status = KesZipVerifyEntry(listing, i); status != KesZipOk) {
            if (taken)
                faults.push_back(shown + ": " + KesZipStatusText(status));
            else
                warnings.push_back(shown + ": " + KesZipStatusText(status) +
                                   " (no file of the description names it: the setup never "
                                   "takes it out)");
        }
        done += static_cast<uint64_t>(entry.compressedSize);
        progress.Show("checking the archive", done, total);
    }
    progress.Clear();
}
