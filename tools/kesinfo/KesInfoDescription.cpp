#include "KesInfoDescription.h"

#include <stdexcept>

#include "KesContainerImage.h"
#include "KesFileException.h"
#include "KesFolderFile.h"
#include "KesPackageFormat.h"
#include "KesString.h"

namespace {

int32_t ReadNumber(KesFolderFile& container) {
    unsigned char bytes[4];
    container.ReadExact(bytes, sizeof bytes);
    return static_cast<int32_t>(KesGetLe32(bytes));
}

std::string ReadText(KesFolderFile& container) {
    KesString text;
    container.ReadString(text);
    return std::string(text, text.GetLength());
}

uint32_t ReadByte(KesFolderFile& container) {
    unsigned char byte = 0;
    container.ReadExact(&byte, 1);
    return byte;
}

}  // namespace

std::string KesInfoDescription::MainFile() const {
    std::string main;
    for (const KesInfoFile& file : files)
        if (file.role == 1 || file.role == 2)
            main = file.name;
    return main;
}

bool KesInfoDescription::IsAnimation() const {
    for (const KesInfoFile& file : files)
        if (file.destination == 0)
            return true;
    return false;
}

KesInfoDescription KesInfoReadDescription(KesFolderFile& container) {
    KesInfoDescription description;
    const KesBytes key = KesIndexKey(1);
    try {
        container.OpenEntry(key.data(), 4, false, false, true);
    } catch (const KesFileException&) {
        throw std::runtime_error("the package has no setup description (entry 1)");
    }
    bool inRecords = false;
    try {
        description.diskCount = ReadNumber(container);
        description.productName = ReadText(container);
        description.reserved1 = ReadNumber(container);
        description.reserved2 = ReadNumber(container);
        description.destination = ReadText(container);
        description.reserved = ReadText(container);
        description.fileCount = static_cast<uint32_t>(ReadNumber(container));
        inRecords = true;
        // Records are taken as they come: a damaged count costs no memory.
        for (uint32_t i = 0; i < description.fileCount; ++i) {
            KesInfoFile file;
            file.name = ReadText(container);
            file.destination = ReadByte(container);
            file.role = ReadByte(container);
            description.files.push_back(file);
        }
    } catch (const KesFileException&) {
        container.CloseEntry();
        if (!inRecords)
            throw std::runtime_error("the setup description is cut short in its header");
        throw std::runtime_error("the setup description is cut short after " +
                                 std::to_string(description.files.size()) + " of " +
                                 std::to_string(description.fileCount) + " file records");
    }
    container.CloseEntry();
    return description;
}

std::string KesInfoDestinationName(uint32_t destination) {
    static const char* const names[] = {"chosen", "windows", "system"};
    return destination < 3 ? names[destination] : std::to_string(destination);
}

std::string KesInfoRoleName(uint32_t role) {
    static const char* const names[] = {"plain", "main", "main-alt", "uninstaller"};
    return role < 4 ? names[role] : std::to_string(role);
}
