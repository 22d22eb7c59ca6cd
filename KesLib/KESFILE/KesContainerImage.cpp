/*
 * Builds the bytes of a compiled folder container. Entries are held by table index, each with its
 * stored key and folder image. Serialize first works out every entry's offset in the data area,
 * then writes the signature, type code, header value, slot count, the offset table and the
 * entries. The std::map visits indexes in ascending order, so the same content always gives the
 * same bytes.
 */
#include "KesContainerImage.h"

#include <stdexcept>

#include "KesPackageFormat.h"

namespace {

void PutLe32(KesBytes& out, uint32_t value) {
    unsigned char bytes[4];
    KesPutLe32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

}  // namespace

KesBytes KesIndexKey(uint32_t index) {
    const KesEntryKey key = KesPackageEntryKey(index);
    return KesBytes(key.begin(), key.end());
}

// The trailer is the 4-byte length followed by the 16-byte signature.
void KesAppendTrailer(KesBytes& bytes, uint32_t length) {
    PutLe32(bytes, length);
    bytes.insert(bytes.end(), KesTrailerSignature, KesTrailerSignature + 16);
}

KesContainerImage::KesContainerImage(uint32_t typeCode, uint32_t headerValue,
                                     bool compressedSignature)
    : iTypeCode(typeCode), iHeaderValue(headerValue), bCompressed(compressedSignature) {}

KesFolderImage& KesContainerImage::AddEntry(uint32_t index, KesBytes key) {
    // KesEmptySlot marks empty table slots, so it cannot serve as an index.
    if (index == KesEmptySlot)
        throw std::length_error("entry index too large");
    // Adding an index again replaces its key and folder with a new, empty folder.
    Entry& entry = entries[index];
    entry.key = std::move(key);
    entry.folder = std::make_unique<KesFolderImage>();
    // The slot count only grows; neither call here lowers it.
    if (index >= iSlotCount)
        iSlotCount = index + 1;
    return *entry.folder;
}

KesFolderImage& KesContainerImage::AddEntry(uint32_t index) {
    return AddEntry(index, KesIndexKey(index));
}

void KesContainerImage::SetSlotCount(uint32_t count) {
    if (count > iSlotCount)
        iSlotCount = count;
}

KesBytes KesContainerImage::Serialize() const {
    // Offsets first, so that the bytes are written once, straight into place.
    std::map<uint32_t, uint32_t> offsets;
    // Each entry takes a 4-byte length, its key and its folder. Two entries with 4-byte keys and
    // 10-byte folders get offsets 0 and 18.
    uint64_t area = 0;
    for (const auto& [index, entry] : entries) {
        const uint64_t length = entry.key.size() + entry.folder->SerializedSize();
        // Every real offset stays below KesEmptySlot, so no entry can read as empty.
        if (area + 4 + length >= KesEmptySlot)
            throw std::length_error("container too large");
        offsets[index] = static_cast<uint32_t>(area);
        area += 4 + length;
    }
    const uint64_t total = KesContainerTableOffset + 4ull * iSlotCount + area;
    if (total > 0xFFFFFFFFull)
        throw std::length_error("container too large");
    const unsigned char* signature =
        bCompressed ? KesContainerSignatureCompressed : KesContainerSignatureUncompressed;
    KesBytes out(signature, signature + 16);
    out.reserve(static_cast<size_t>(total));
    PutLe32(out, iTypeCode);
    PutLe32(out, iHeaderValue);
    PutLe32(out, iSlotCount);
    for (uint32_t slot = 0; slot < iSlotCount; ++slot) {
        const auto found = offsets.find(slot);
        // Table slots without an entry get KesEmptySlot.
        PutLe32(out, found == offsets.end() ? KesEmptySlot : found->second);
    }
    for (const auto& [index, entry] : entries) {
        // This is the same length as in the first pass, so the offsets written in the table match
        // where the entries land.
        PutLe32(out, static_cast<uint32_t>(entry.key.size() + entry.folder->SerializedSize()));
        out.insert(out.end(), entry.key.begin(), entry.key.end());
        entry.folder->SerializeInto(out);
    }
    return out;
}
