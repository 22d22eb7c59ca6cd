/*
 * Turns the manifest into the setup description record, then serialises it. The record holds the
 * product texts, the two reserved numbers, the given disk count and one file record per manifest
 * line, in order and duplicates included. KesPackDescribe serialises that record with Store into
 * the bytes that disk 1's container carries as entry 1.
 */
#include "KesPackDescription.h"

#include <stdexcept>

#include "KesSetupDescription.h"

namespace {

KesString Text(const std::string& text) {
    // A zero byte would end the text early when it is read back.
    if (text.find('\0') != std::string::npos)
        throw std::runtime_error("texts of the description cannot hold a zero byte");
    return KesString(text.c_str());
}

}  // namespace

KesSetupDescription KesPackDescription(const KesPackManifest& manifest, uint32_t diskCount) {
    KesSetupDescription description;
    // diskCount comes from the disk plan, whose first-disk overhead in turn includes these
    // serialised bytes.
    description.info.iDiskCount = static_cast<int32_t>(diskCount);
    description.info.strProductName = Text(manifest.productName);
    description.info.iReserved1 = manifest.reserved1;
    description.info.iReserved2 = manifest.reserved2;
    description.info.strDestination = Text(manifest.destination);
    description.info.strReserved = Text(manifest.reserved);
    for (const KesPackFile& file : manifest.files) {
        KesSetupFile record;
        record.strName = Text(file.name);
        // The destination and role enums are stored as their numeric values.
        record.iDestination = static_cast<int>(file.destination);
        record.iRole = static_cast<int>(file.role);
        description.files.push_back(record);
    }
    return description;
}

KesBytes KesPackDescribe(const KesPackManifest& manifest, uint32_t diskCount) {
    return KesPackDescription(manifest, diskCount).Store();
}
