/*
 * Looks for the file of a further disk, first beside the package and then in a sibling folder
 * named after that disk. A path counts as found when stat succeeds on it.
 */
#include "KesDiskSearch.h"

#include "KesWindows.h"

namespace {

bool CanExamine(const char* path) {
    crt::StatInfo status{};
    return crt::Stat(path, &status) == 0;
}

}  // namespace

KesString KesDiskFileName(int disk) {
    KesString name;
    name.Format("disk%d.dat", disk);
    return name;
}

KesString KesDiskBase(const char* packagePath) {
    char drive[crt::kMaxDrive] = {};
    char directory[crt::kMaxDir] = {};
    crt::SplitPath(packagePath, drive, directory, nullptr, nullptr);
    KesString base(drive);
    base += directory;
    return base;
}

bool KesFindDiskNearby(const char* packagePath, int disk, KesString& path) {
    const KesString base = KesDiskBase(packagePath);
    path = base;
    path += KesDiskFileName(disk);
    if (CanExamine(path))
        return true;

    path = base;
    path.RemoveSuffix("\\", true);
    path.RemoveSuffix("Disk1", false);
    KesString sibling;
    sibling.Format("disk%d\\disk%d.dat", disk, disk);
    path += sibling;
    return CanExamine(path);
}
