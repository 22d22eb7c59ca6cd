// Where the file of a further disk is looked for: beside the package, in the
// sibling folder of that disk, and then wherever the user points.

#include "KesDiskSearch.h"
#include "KesInsertDiskDialog.h"
#include "KesSetupInstallSteps.h"

bool KesFindDiskFile(HWND owner, const char* packagePath, int disk, KesString& path) {
    if (KesFindDiskNearby(packagePath, disk, path))
        return true;
    const KesString base = KesDiskBase(packagePath);
    for (;;) {
        KesInsertDiskDialog dialog(owner, disk);
        dialog.strLocation = base;
        // A dialog that cannot open (-1) would otherwise ask without end.
        if (dialog.DoModal() != IDOK)
            return false;
        path = dialog.strLocation;
        path.AppendPath(KesDiskFileName(disk));
        crt::StatInfo status{};
        if (crt::Stat(path, &status) == 0)
            return true;
    }
}
