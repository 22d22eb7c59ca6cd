/*
 * Reads and writes the setup header as seven untagged fields in a fixed order. Load and Store must
 * list them in the same order, because nothing in the bytes marks which field is which.
 */
#include "KesSetupInfo.h"

#include "KesDescriptionFields.h"
#include "KesFolderFile.h"

void KesSetupInfo::Load(KesFolderFile& folder) {
    // Numbers are read unsigned and cast to signed; Store casts them back, so the bits round-trip.
    iDiskCount = static_cast<int32_t>(KesReadDescriptionNumber(folder));
    folder.ReadString(strProductName);
    iReserved1 = static_cast<int32_t>(KesReadDescriptionNumber(folder));
    iReserved2 = static_cast<int32_t>(KesReadDescriptionNumber(folder));
    folder.ReadString(strDestination);
    folder.ReadString(strReserved);
    iFileCount = KesReadDescriptionNumber(folder);
}

void KesSetupInfo::Store(KesBytes& out) const {
    KesPutDescriptionNumber(out, static_cast<uint32_t>(iDiskCount));
    KesPutDescriptionText(out, strProductName);
    KesPutDescriptionNumber(out, static_cast<uint32_t>(iReserved1));
    KesPutDescriptionNumber(out, static_cast<uint32_t>(iReserved2));
    KesPutDescriptionText(out, strDestination);
    KesPutDescriptionText(out, strReserved);
    KesPutDescriptionNumber(out, iFileCount);
}
