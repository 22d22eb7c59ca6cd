// Where the file of a further disk is looked for: beside the package, in the
// sibling folder of that disk, and then wherever the user points.

#include "KesInsertDiskDialog.h"
#include "KesSetupInstallSteps.h"

namespace {

bool CanExamine(const char* path) {
    crt::StatInfo status{};
    return crt::Stat(path, &status) == 0;
}

KesString DiskFileName(int disk) {
    KesString name;
    name.Format("disk%d.dat", disk);
    return name;
}

}  // namespace

KesString KesDiskBase(const char* packagePath) {
    char drive[crt::kMaxDrive] = {};
    char directory[crt::kMaxDir] = {};
    crt::SplitPath(packagePath, drive, directory, nullptr, nullptr);
    KesString base(drive);
    base += directory;
    return base;
}

bool KesFindDiskFile(HWND owner, const char* packagePath, int disk, KesString& path) {
    const KesString base = KesDiskBase(packagePath);

    path = base;
    path += DiskFileName(disk);
    if (CanExamine(path))
        return true;

    // E:\Disk1\setup.exe looks for E:\disk2\disk2.dat.
    path = base;
    path.RemoveSuffix("\\", true);
    path.RemoveSuffix("Disk1", false);
    KesString sibling;
    sibling.Format("disk%d\\disk%d.dat", disk, disk);
    path += sibling;
    if (CanExamine(path))
        return true;

    for (;;) {
        KesInsertDiskDialog dialog(owner, disk);
        dialog.strLocation = base;
        // A dialog that cannot open (-1) would otherwise ask without end.
        if (dialog.DoModal() != IDOK)
            return false;
        path = dialog.strLocation;
        path.AppendPath(DiskFileName(disk));
        if (CanExamine(path))
            return true;
    }
}
