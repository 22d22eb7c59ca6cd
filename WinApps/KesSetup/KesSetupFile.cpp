#include "KesSetupFile.h"

#include "KesFolderFile.h"

void KesSetupFile::Load(KesFolderFile& folder) {
    folder.ReadString(strName);
    // One byte each, into fields cleared first, so they hold 0 to 255.
    uint8_t byte = 0;
    iDestination = 0;
    folder.ReadExact(&byte, 1);
    iDestination = byte;
    iRole = 0;
    folder.ReadExact(&byte, 1);
    iRole = byte;
}
