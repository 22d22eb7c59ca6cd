// What kind of drive a letter of the machine is: there or not, and whether it
// takes writes, so that a destination can be judged before anything is written.
#include <unistd.h>

#include <cctype>
#include <optional>

#include "KesKernel32.h"
#include "KesMachinePaths.h"

using namespace kes::kernel32;

UINT GetDriveTypeA(LPCSTR rootPathName) {
    char letter = 0;
    if (!rootPathName || rootPathName[0] == '\0')
        letter = CurrentDirectory().drive;
    else if (std::isalpha(static_cast<unsigned char>(rootPathName[0])) && rootPathName[1] == ':')
        letter = rootPathName[0];
    else
        return DRIVE_NO_ROOT_DIR;
    const std::optional<Drive> drive = FindDrive(letter);
    if (!drive || access(drive->folder.c_str(), F_OK) != 0)
        return DRIVE_NO_ROOT_DIR;
    if (drive->readOnly || access(drive->folder.c_str(), W_OK) != 0)
        return DRIVE_CDROM;
    return DRIVE_FIXED;
}
