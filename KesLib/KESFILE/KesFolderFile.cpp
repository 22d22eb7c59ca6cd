/*
 * Helpers built only on KesFolderFile's virtual reads and entry opening, so they work with any
 * container implementation.
 */
#include "KesFolderFile.h"

#include <algorithm>
#include <string>

#include "KesFileException.h"
#include "KesPackageFormat.h"
#include "KesString.h"

void KesFolderFile::ReadString(KesString& out) {
    unsigned char lengthBytes[4];
    uint32_t length = 0;
    try {
        ReadExact(lengthBytes, sizeof lengthBytes);
        length = KesGetLe32(lengthBytes);
    } catch (const KesFileNonFatalException&) {
        length = 0;
    }
    if (length == 0) {
        out.Empty();
        return;
    }
    // Read in bounded steps: memory grows with the bytes really there, never
    // with what a damaged length claims.
    std::string text;
    char chunk[4096];
    for (uint32_t left = length; left > 0;) {
        const uint32_t step = std::min<uint32_t>(left, sizeof chunk);
        ReadExact(chunk, step);
        text.append(chunk, step);
        left -= step;
    }
    // The bytes are handed over with the stored length, so how a zero byte is treated is up to
    // KesString::Assign.
    out.Assign(text.data(), length);
}

void KesOpenPackageEntry(KesFolderFile& folder, uint32_t index) {
    // The key comes from KesPackageEntryKey; the entry is neither created nor buffered in memory,
    // and its data is located at once.
    const KesEntryKey key = KesPackageEntryKey(index);
    folder.OpenEntry(key.data(), static_cast<uint32_t>(key.size()), false, false, true);
}
