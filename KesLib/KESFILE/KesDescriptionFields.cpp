/*
 * Reads and writes the stored fields of a setup description: numbers as 32-bit little-endian
 * values, and texts as a 32-bit length followed by that many bytes.
 */
#include "KesDescriptionFields.h"

#include "KesFolderFile.h"
#include "KesPackageFormat.h"
#include "KesString.h"

uint32_t KesReadDescriptionNumber(KesFolderFile& folder) {
    unsigned char bytes[4];
    folder.ReadExact(bytes, sizeof bytes);
    return KesGetLe32(bytes);
}

void KesPutDescriptionNumber(KesBytes& out, uint32_t value) {
    unsigned char bytes[4];
    KesPutLe32(bytes, value);
    out.insert(out.end(), bytes, bytes + sizeof bytes);
}

void KesPutDescriptionText(KesBytes& out, const KesString& text) {
    const char* bytes = text;
    // The length comes from GetLength, and no terminator is written after the bytes.
    KesPutDescriptionNumber(out, text.GetLength());
    out.insert(out.end(), bytes, bytes + text.GetLength());
}
