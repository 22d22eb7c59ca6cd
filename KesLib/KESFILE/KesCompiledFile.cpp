/*
 * Opens a compiled folder container over a KesFile and serves its top-level entries one at a time.
 * OpenContainer checks the 16-byte signature, then reads three little-endian fields (type code,
 * header value, slot count) and the table of 32-bit entry offsets. OpenEntry turns a key into a
 * table index, seeks a clone of the main stream to that entry and wraps it in a KesFileFolderRead,
 * which becomes the current entry. Read, Write, size and seek calls go to that entry and do
 * nothing, or return zero or false, without one; OpenEntry while an entry is open opens a child of
 * it. The calls run in order: Open, OpenEntry, the reads, CloseEntry until it returns false, then
 * Close.
 */
#include "KesCompiledFile.h"

#include <algorithm>
#include <cstring>

#include "KesAutoPtr.h"
#include "KesFile.h"
#include "KesFileException.h"
#include "KesFileFolderRead.h"
#include "KesFileStream.h"
#include "KesMemoryFileStream.h"
#include "KesPackageFormat.h"
#include "KesTrace.h"

KesCompiledFile::KesCompiledFile(KesFile* file, uint32_t headerValue, bool ownsFile,
                                 uint32_t typeCode)
    : bOwnsFile(ownsFile), pFile(file), iHeaderValue(headerValue), iTypeCode(typeCode) {}

KesCompiledFile::~KesCompiledFile() {
    if (bIsOpen) {
        try {
            Close();
        } catch (...) {
            // A destructor lets nothing escape; what is left is freed below.
        }
    }
    delete pCurrentEntry;
    delete pMainStream;
    if (bOwnsFile)
        delete pFile;
}

int32_t KesCompiledFile::Open(bool createNew, bool forWriting) {
    return OpenContainer(createNew, forWriting, false);
}

int32_t KesCompiledFile::OpenContainer(bool createNew, bool forWriting, bool streaming) {
    // Containers are never created here: createNew, an open container or a missing file all return
    // 0.
    if (bIsOpen || !pFile || createNew)
        return 0;
    // Write mode wins over streaming, which applies only to read-only opens.
    int32_t mode = KesOpenRead;
    if (forWriting)
        mode |= KesOpenWrite;
    else if (streaming)
        mode |= KesOpenStreaming;
    if (!pFile->Open(mode))
        return 0;
    bIsOpen = true;
    bForWriting = forWriting;
    pMainStream = new KesFileStream(pFile);
    // FailOpen undoes what was set above but keeps pFile, so Open can be called again.
    if (!ReadHeader(streaming)) {
        FailOpen();
        return 0;
    }
    return 1;
}

// A short read counts as a failure, like a failed one.
bool KesCompiledFile::ReadExactFromMain(void* buffer, uint32_t count, bool streaming) {
    uint32_t got = 0;
    return pMainStream->Read(buffer, count, got, streaming) && got == count;
}

bool KesCompiledFile::ReadHeader(bool streaming) {
    // Every length below is checked against the bytes really there.
    if (!pFile->Seek(0, KesSeekEnd))
        return false;
    const int32_t size = pFile->Tell();
    if (size < 0)
        return false;
    // iContainerSize bounds every length and offset checked from here on.
    iContainerSize = static_cast<uint32_t>(size);

    unsigned char signature[16];
    if (!ReadExactFromMain(signature, sizeof signature, streaming))
        return false;
    if (std::memcmp(signature, KesContainerSignatureUncompressed, sizeof signature) == 0) {
        bCompressed = false;
        KES_TRACE("Detected uncompressed file\n");
    } else if (std::memcmp(signature, KesContainerSignatureCompressed, sizeof signature) == 0) {
        bCompressed = true;
        KES_TRACE("Detected compressed file\n");
    } else {
        return false;
    }
    unsigned char fields[12];
    // The type code must equal the one given to the constructor; the stored header value then
    // replaces the constructor's.
    if (!ReadExactFromMain(fields, sizeof fields, streaming) || KesGetLe32(fields) != iTypeCode)
        return false;
    iHeaderValue = KesGetLe32(fields + 4);
    const uint32_t slots = KesGetLe32(fields + 8);
    // Each slot takes 4 bytes, so no more slots than bytes behind the table offset can fit; with a
    // 100-byte container and an offset of 28 that is at most 18. This also keeps slots * 4 within
    // 32 bits.
    if (slots > (iContainerSize - KesContainerTableOffset) / 4)
        return false;
    std::vector<unsigned char> table(static_cast<size_t>(slots) * 4);
    if (slots > 0 && !ReadExactFromMain(table.data(), slots * 4, streaming))
        return false;
    entryTable.resize(slots);
    for (uint32_t i = 0; i < slots; ++i)
        entryTable[i] = KesGetLe32(&table[static_cast<size_t>(i) * 4]);
    return true;
}

void KesCompiledFile::FailOpen() {
    pFile->Close();
    delete pMainStream;
    pMainStream = nullptr;
    entryTable.clear();
    bIsOpen = false;
}

// CloseEntry returns true while nested children are still open, so the loop closes them innermost
// first until the top entry is deleted.
void KesCompiledFile::Close() {
    if (!bIsOpen)
        return;
    while (pCurrentEntry)
        CloseEntry();
    delete pMainStream;
    pMainStream = nullptr;
    // Nulling pFile stops the destructor from deleting it a second time, and makes any later Open
    // return 0.
    if (pFile) {
        pFile->Close();
        if (bOwnsFile)
            delete pFile;
        pFile = nullptr;
    }
    bIsOpen = false;
    entryTable.clear();
}

void KesCompiledFile::Write(const void* buffer, uint32_t count) {
    if (bIsOpen && bForWriting && pCurrentEntry)
        pCurrentEntry->Write(buffer, count);
}

// A short read becomes an exception; Read itself reports the count only.
void KesCompiledFile::ReadExact(void* buffer, uint32_t count) {
    uint32_t got = 0;
    Read(buffer, count, got);
    if (got != count)
        throw KesFileIncompleteReadException();
}

void KesCompiledFile::Read(void* buffer, uint32_t count, uint32_t& countRead) {
    countRead = 0;
    if (bIsOpen && pCurrentEntry)
        pCurrentEntry->Read(buffer, count, countRead);
}

void KesCompiledFile::OpenEntry(const void* key, uint32_t keyLength, bool create, bool inMemory,
                                bool locateData) {
    // With an entry open, the key names a child of that entry, not a table slot.
    if (pCurrentEntry) {
        pCurrentEntry->OpenChild(key, keyLength, create, inMemory, locateData);
        return;
    }
    if (!bIsOpen)
        throw KesFileFolderNotFoundException();
    // The first four key bytes, zero-padded, are the index as little-endian: the key bytes 02 01
    // give 258, and an empty key gives 0.
    unsigned char indexBytes[4] = {};
    std::memcpy(indexBytes, key, std::min<uint32_t>(keyLength, sizeof indexBytes));
    const uint32_t index = KesGetLe32(indexBytes);
    if (index >= entryTable.size() || entryTable[index] == KesEmptySlot)
        throw KesFileFolderNotFoundException();
    // An entry that starts outside the container is absent, never read elsewhere.
    const uint64_t start = KesContainerTableOffset + 4ull * entryTable.size() + entryTable[index];
    if (start + 4 > iContainerSize)
        throw KesFileFolderNotFoundException();

    KesFileStream* cloned = nullptr;
    if (!pMainStream->Clone(cloned) || !cloned)
        throw KesFileErrorException();
    // The holder deletes the clone if anything below throws.
    KesAutoPtr<KesFileStream> stream(cloned);
    stream->Seek(static_cast<int32_t>(start), KesSeekStart);
    unsigned char lengthBytes[4];
    uint32_t got = 0;
    if (!stream->Read(lengthBytes, sizeof lengthBytes, got, false) || got != sizeof lengthBytes)
        throw KesFileFolderNotFoundException();
    // The stored length covers the stored key and the folder data after it.
    uint32_t length = KesGetLe32(lengthBytes);
    // The stored key must repeat the requested bytes exactly. An empty key skips the comparison,
    // and the whole length counts as data.
    if (keyLength > 0) {
        if (length < keyLength)
            throw KesFileFolderNotFoundException();
        std::vector<unsigned char> stored(keyLength);
        if (!stream->Read(stored.data(), keyLength, got, false) || got != keyLength ||
            std::memcmp(stored.data(), key, keyLength) != 0)
            throw KesFileFolderNotFoundException();
        length -= keyLength;
    }
    // A length running past the container means a corrupt file, not a missing entry.
    if (length > iContainerSize - stream->GetPosition())
        throw KesFileCorruptFileException();

    KesAutoPtr<KesFileFolderRead> reader;
    // In memory, the entry's bytes are copied and the clone is freed when stream goes out of
    // scope. Otherwise the reader takes the clone. Each Release comes only after the reader is
    // built, so a throwing constructor leaves nothing behind.
    if (inMemory) {
        KesAutoPtr<KesFileStream> memory(new KesMemoryFileStream(*stream, length));
        reader.Reset(new KesFileFolderRead(memory.Get(), length));
        memory.Release();
    } else {
        reader.Reset(new KesFileFolderRead(stream.Get(), length));
        stream.Release();
    }
    if (locateData)
        reader->LocateData();
    // pCurrentEntry is set last, so a throw from LocateData leaves the previous state unchanged.
    pCurrentEntry = reader.Release();
}

bool KesCompiledFile::CloseEntry() {
    if (!pCurrentEntry)
        return false;
    if (pCurrentEntry->CloseChild())
        return true;
    delete pCurrentEntry;
    pCurrentEntry = nullptr;
    return false;
}

bool KesCompiledFile::FirstChildKey(void* buffer, uint32_t length) {
    if (pCurrentEntry)
        return pCurrentEntry->FirstChildKey(buffer, length);
    // iEnumIndex is shared with NextChildKey; restarting it here makes the enumeration begin again
    // at slot 0.
    iEnumIndex = 0;
    return NextChildKey(buffer, length);
}

bool KesCompiledFile::NextChildKey(void* buffer, uint32_t length) {
    if (pCurrentEntry)
        return pCurrentEntry->NextChildKey(buffer, length);
    while (iEnumIndex < entryTable.size()) {
        const uint32_t index = iEnumIndex++;
        if (entryTable[index] == KesEmptySlot)
            continue;
        unsigned char key[4];
        KesPutLe32(key, index);
        // The key is the slot index as 4 little-endian bytes, in a zeroed buffer. Index 5 with a
        // length of 8 gives 05 00 00 00 00 00 00 00; a length under 4 cuts the key short.
        std::memset(buffer, 0, length);
        std::memcpy(buffer, key, std::min<uint32_t>(length, sizeof key));
        return true;
    }
    return false;
}

void KesCompiledFile::GetEntrySize(uint32_t& size) {
    size = 0;
    if (pCurrentEntry)
        pCurrentEntry->GetDataSize(size);
}

bool KesCompiledFile::SeekEntry(int32_t offset, int32_t origin) {
    return pCurrentEntry ? pCurrentEntry->SeekData(offset, origin) : false;
}
