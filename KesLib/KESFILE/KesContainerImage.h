// The write side of a compiled folder file: signature, type code, header
// value and entry table, then the entries, laid out byte for byte the same
// for the same content.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "KesFolderImage.h"

class KesContainerImage {
public:
    explicit KesContainerImage(uint32_t typeCode, uint32_t headerValue = 0,
                               bool compressedSignature = false);

    // Entry index with its stored key (usually the index as 4 bytes); the
    // table grows to hold it.
    KesFolderImage& AddEntry(uint32_t index, KesBytes key);
    // Entry index keyed by the index itself, as install packages store it.
    KesFolderImage& AddEntry(uint32_t index);
    // At least count table slots; slots without an entry stay empty.
    void SetSlotCount(uint32_t count);

    // std::length_error when the container would not fit 32-bit offsets.
    KesBytes Serialize() const;

private:
    struct Entry {
        KesBytes key;
        std::unique_ptr<KesFolderImage> folder;
    };
    uint32_t iTypeCode;
    uint32_t iHeaderValue;
    bool bCompressed;
    uint32_t iSlotCount = 0;
    std::map<uint32_t, Entry> entries;
};

// KesPackageEntryKey(index) as the bytes of a folder's key.
KesBytes KesIndexKey(uint32_t index);
// Appends the 20-byte trailer that makes bytes an appended package of length.
void KesAppendTrailer(KesBytes& bytes, uint32_t length);
