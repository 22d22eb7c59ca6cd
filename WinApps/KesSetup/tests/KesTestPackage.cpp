/*
 * Builds the bytes that tests write as packages. A description is stored through
 * KesSetupDescription, and an archive of uncompressed entries is built by KesBuildZip. These are
 * joined in a container of the install-package type, with the description in entry 1 and the data
 * in entry 2, closed by a trailer.
 */
#include "KesTestPackage.h"

#include "KesContainerImage.h"
#include "KesPackageFormat.h"
#include "KesSetupDescription.h"
#include "KesZipTestArchive.h"

KesBytes KesDescriptionBytes(const KesTestDescription& description) {
    KesSetupDescription made;
    made.info.iDiskCount = description.diskCount;
    made.info.strProductName = description.productName.c_str();
    made.info.strDestination = description.destination.c_str();
    for (const KesTestFileRecord& file : description.files) {
        KesSetupFile record;
        record.strName = file.name.c_str();
        record.iDestination = file.destination;
        record.iRole = file.role;
        made.files.push_back(record);
    }
    return made.Store();
}

KesBytes KesStoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<KesZipTestEntry> stored;
    for (const auto& [name, content] : entries) {
        KesZipTestEntry entry;
        entry.name = name;
        entry.data = content;
        // Entries are stored without compression.
        entry.deflate = false;
        stored.push_back(entry);
    }
    const std::string zip = KesBuildZip(stored);
    return KesBytes(zip.begin(), zip.end());
}

std::string KesPackageBytes(const KesBytes& description, const KesBytes& data) {
    KesContainerImage container(KesInstallPackageType);
    container.AddEntry(1).AddData(description);
    container.AddEntry(2).AddData(data);
    KesBytes bytes = container.Serialize();
    // The trailer is given the container's size before it is appended.
    KesAppendTrailer(bytes, static_cast<uint32_t>(bytes.size()));
    return std::string(bytes.begin(), bytes.end());
}
