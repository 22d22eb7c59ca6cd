#include "KesInfoDisks.h"

#include <cctype>
#include <memory>

#include "KesCompiledFile.h"
#include "KesContainerImage.h"
#include "KesFileException.h"
#include "KesInfoPackage.h"
#include "KesToolProgress.h"
#include "KesPackageFormat.h"
#include "KesWin32File.h"

namespace {

constexpr int32_t kMaxDisks = 999;

std::string DiskName(uint32_t number) {
    return "disk" + std::to_string(number) + ".dat";
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        const char a = text[text.size() - suffix.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) != suffix[i])
            return false;
    }
    return true;
}

// Appends entry 2's data; a fault names the disk.
bool ReadData(KesCompiledFile& container, uint32_t number, KesInfoData& data,
              KesToolProgress& progress) {
    const KesBytes key = KesIndexKey(2);
    const std::string label = "disk " + std::to_string(number);
    try {
        container.OpenEntry(key.data(), 4, false, false, true);
        uint32_t size = 0;
        container.GetEntrySize(size);
        std::vector<unsigned char> block(65536);
        uint32_t got = 0;
        uint64_t done = 0;
        for (container.Read(block.data(), 65536, got); got > 0;
             container.Read(block.data(), 65536, got)) {
            data.archive.insert(data.archive.end(), block.begin(), block.begin() + got);
            done += got;
            progress.Show("reading " + label, done, size);
        }
        container.CloseEntry();
        data.disks.back().dataSize = size;
        return true;
    } catch (const KesFileFolderNotFoundException&) {
        data.faults.push_back(label + ": no data entry");
    } catch (const KesFileException&) {
        data.faults.push_back(label + ": the data entry is damaged");
    }
    while (container.CloseEntry()) {
    }
    return false;
}

void CheckNumber(KesCompiledFile& container, uint32_t number, KesInfoData& data) {
    const uint32_t carried = container.GetHeaderValue();
    // kespack numbers its disks; other authoring tools may leave 0 there.
    if (carried != 0 && carried != number)
        data.faults.push_back("disk " + std::to_string(number) + ": " +
                              data.disks.back().path.filename().string() + " carries disk " +
                              std::to_string(carried));
}

}  // namespace

std::filesystem::path KesInfoFindDisk(const std::filesystem::path& packagePath, uint32_t number) {
    const std::filesystem::path folder = std::filesystem::absolute(packagePath).parent_path();
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / DiskName(number), error))
        return folder / DiskName(number);
    std::string base = folder.string();
    if (EndsWithNoCase(base, "disk1"))
        base.resize(base.size() - 5);
    const std::filesystem::path sibling =
        std::filesystem::path(base + "disk" + std::to_string(number)) / DiskName(number);
    if (std::filesystem::is_regular_file(sibling, error))
        return sibling;
    return {};
}

KesInfoData KesInfoJoinDisks(KesCompiledFile& first, const std::filesystem::path& packagePath,
                             int32_t diskCount, KesToolProgress& progress) {
    KesInfoData data;
    data.disks.push_back({1, packagePath, 0});
    CheckNumber(first, 1, data);
    ReadData(first, 1, data, progress);
    if (diskCount > kMaxDisks) {
        data.faults.push_back("the description claims " + std::to_string(diskCount) +
                              " disks; further disks were not looked for");
        return data;
    }
    for (int32_t i = 2; i <= diskCount; ++i) {
        const auto number = static_cast<uint32_t>(i);
        const std::filesystem::path path = KesInfoFindDisk(packagePath, number);
        if (path.empty()) {
            data.faults.push_back("disk " + std::to_string(i) + ": " + DiskName(number) +
                                  " is missing");
            continue;
        }
        data.disks.push_back({number, path, 0});
        KesWin32File file(KesInfoLibraryPath(path).c_str());
        KesCompiledFile container(&file, 0, false, KesInstallPackageType);
        if (!file.Open(KesOpenRead) || !container.Open(false, false)) {
            data.faults.push_back("disk " + std::to_string(i) + ": " + path.string() +
                                  " is not an install package");
            continue;
        }
        CheckNumber(container, number, data);
        ReadData(container, number, data, progress);
        container.Close();
        file.Close();
    }
    progress.Clear();
    return data;
}
