// The finish actions the finished page runs when its box is ticked.

#include "KesDebug.h"
#include "KesSetup.h"
#include "KesUninstallRecord.h"

void KesSetup::SetAsScreenSaver() {
    // The main file's own name: the control panel finds it where it was installed.
    // What the panel turns on is put back when the product goes.
    KesKeepScreenSaveActive(static_cast<const char*>(info.strProductName));
    KesString parameters("desk.cpl,InstallScreenSaver ");
    parameters += strMainFile;
    ShellExecuteA(nullptr, "open", "rundll32.exe", parameters, nullptr, SW_SHOWDEFAULT);
}

void KesSetup::RunAnimation() {
    KesString path(info.strDestination);
    path.AppendPath(strMainFile);
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", path, "", nullptr, SW_SHOWDEFAULT));
    // Nothing is shown when it fails; the log says which program it was.
    if (result <= 32)
        KES_DEBUG_LOG("Could not start %s (error %d)\n", static_cast<const char*>(path),
                      static_cast<int>(result));
}
