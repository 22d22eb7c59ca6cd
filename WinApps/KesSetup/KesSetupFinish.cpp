// The finish actions the finished page runs when its box is ticked.

#include "KesSetup.h"

void KesSetup::SetAsScreenSaver() {
    // The main file's own name: the control panel finds it where it was installed.
    KesString parameters("desk.cpl,InstallScreenSaver ");
    parameters += strMainFile;
    ShellExecuteA(nullptr, "open", "rundll32.exe", parameters, nullptr, SW_SHOWDEFAULT);
}

void KesSetup::RunAnimation() {
    KesString path(info.strDestination);
    path.AppendPath(strMainFile);
    ShellExecuteA(nullptr, "open", path, "", nullptr, SW_SHOWDEFAULT);
}
