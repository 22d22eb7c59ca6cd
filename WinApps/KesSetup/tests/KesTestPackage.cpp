#include "KesTestPackage.h"

#include "KesContainerImage.h"
#include "KesPackageFormat.h"

namespace {

void PutLe(KesBytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutString(KesBytes& out, const std::string& text) {
    PutLe(out, static_cast<uint32_t>(text.size()), 4);
    out.insert(out.end(), text.begin(), text.end());
}

uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

}  // namespace

KesBytes KesDescriptionBytes(const KesTestDescription& description) {
    KesBytes out;
    PutLe(out, static_cast<uint32_t>(description.diskCount), 4);
    PutString(out, description.productName);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    PutString(out, description.destination);
    PutString(out, "");
    PutLe(out, static_cast<uint32_t>(description.files.size()), 4);
    for (const KesTestFileRecord& file : description.files) {
        PutString(out, file.name);
        out.push_back(static_cast<unsigned char>(file.destination));
        out.push_back(static_cast<unsigned char>(file.role));
    }
    return out;
}

KesBytes KesStoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    KesBytes out;
    KesBytes directory;
    for (const auto& [name, content] : entries) {
        const auto offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = Crc32(content);
        const auto size = static_cast<uint32_t>(content.size());
        const auto nameLength = static_cast<uint32_t>(name.size());
        PutLe(out, 0x04034b50, 4);
        PutLe(out, 10, 2);    // version needed
        PutLe(out, 0, 2);     // flags
        PutLe(out, 0, 2);     // stored
        PutLe(out, 0, 2);     // time
        PutLe(out, 0x21, 2);  // date: 1980-01-01
        PutLe(out, crc, 4);
        PutLe(out, size, 4);
        PutLe(out, size, 4);
        PutLe(out, nameLength, 2);
        PutLe(out, 0, 2);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), content.begin(), content.end());

        PutLe(directory, 0x02014b50, 4);
        PutLe(directory, 20, 2);  // made by
        PutLe(directory, 10, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0, 2);
        PutLe(directory, 0x21, 2);
        PutLe(directory, crc, 4);
        PutLe(directory, size, 4);
        PutLe(directory, size, 4);
        PutLe(directory, nameLength, 2);
        PutLe(directory, 0, 2);  // extra
        PutLe(directory, 0, 2);  // comment
        PutLe(directory, 0, 2);  // disk
        PutLe(directory, 0, 2);  // internal attributes
        PutLe(directory, 0, 4);  // external attributes
        PutLe(directory, offset, 4);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    PutLe(out, 0x06054b50, 4);
    PutLe(out, 0, 2);
    PutLe(out, 0, 2);
    PutLe(out, static_cast<uint32_t>(entries.size()), 2);
    PutLe(out, static_cast<uint32_t>(entries.size()), 2);
    PutLe(out, static_cast<uint32_t>(directory.size()), 4);
    PutLe(out, directoryOffset, 4);
    PutLe(out, 0, 2);
    return out;
}

std::string KesPackageBytes(const KesBytes& description, const KesBytes& data) {
    KesContainerImage container(KesInstallPackageType);
    container.AddEntry(1).AddData(description);
    container.AddEntry(2).AddData(data);
    KesBytes bytes = container.Serialize();
    KesAppendTrailer(bytes, static_cast<uint32_t>(bytes.size()));
    return std::string(bytes.begin(), bytes.end());
}
