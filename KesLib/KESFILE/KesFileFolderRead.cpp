/*
 * Parses a folder stored as a run of items. Each item is a 4-byte header read by KesGetLe32, whose
 * flag bits mark data or unkeyed items and whose KesItemLengthMask bits give the body length;
 * keyed bodies begin with their key. Three cursors walk the same bytes independently. LocateData
 * scans a fresh clone of the base stream, OpenChild advances pCursor and iScanPosition across
 * calls, and key listing uses its own pEnumStream. Each item's length is checked against
 * iFolderLength before its body is used. Damage surfaces as KesFile exceptions.
 */
#include "KesFileFolderRead.h"

#include <cstring>
#include <vector>

#include "KesAutoPtr.h"
#include "KesFile.h"
#include "KesFileException.h"
#include "KesFileStream.h"
#include "KesMemoryFileStream.h"
#include "KesPackageFormat.h"

namespace {

// A short read fails just like a failed one, so a folder that ends partway through a header simply
// ends the scan.
bool ReadHeader(KesFileStream& stream, uint32_t& header) {
    unsigned char bytes[4];
    uint32_t got = 0;
    if (!stream.Read(bytes, sizeof bytes, got, false) || got != sizeof bytes)
        return false;
    header = KesGetLe32(bytes);
    return true;
}

// A failed seek becomes KesFileErrorException, so the scanning loops need no result checks.
void Skip(KesFileStream& stream, uint32_t count) {
    if (!stream.Seek(static_cast<int32_t>(count), KesSeekCurrent))
        throw KesFileErrorException();
}

KesFileStream* CloneOrThrow(KesFileStream& stream) {
    KesFileStream* clone = nullptr;
    if (!stream.Clone(clone) || !clone)
        throw KesFileErrorException();
    return clone;
}

}  // namespace

KesFileFolderRead::KesFileFolderRead(KesFileStream* stream, uint32_t folderLength)
    : KesFileFolder(stream), iFolderLength(folderLength) {}

KesFileFolderRead::~KesFileFolderRead() {
    // Children read through views of this folder's streams: they go first.
    delete pChild;
    delete pDataStream;
    delete pEnumStream;
}

// Only the stream goes; iDataSize stays, so later Read, Write and SeekData see a size but no
// stream and throw.
void KesFileFolderRead::ReleaseData() {
    delete pDataStream;
    pDataStream = nullptr;
}

// Scans a private clone from the folder's first byte, leaving child lookup untouched. The first
// data item wins, and the clone, which then stands on that item's first body byte, becomes
// pDataStream. Example: a folder of length 20 holds a keyed child of body 8, then a data item of
// body 4. The scan reads a header (consumed 4), skips 8 (12), reads a header (16), and the body of
// 4 fits the 4 bytes left.
void KesFileFolderRead::LocateData() {
    KesAutoPtr<KesFileStream> stream(CloneOrThrow(*pBaseStream));
    delete pDataStream;
    pDataStream = nullptr;
    // Resetting first means a throw or a missing data item leaves no stale data from an earlier
    // call.
    iDataSize = 0;
    iDataPosition = 0;
    uint32_t consumed = 0;
    while (consumed < iFolderLength) {
        uint32_t header = 0;
        if (!ReadHeader(*stream, header))
            break;
        consumed += 4;
        const uint32_t body = header & KesItemLengthMask;
        // The data item must fit its folder like every other item, or reads
        // would run on into whatever follows.
        if (consumed > iFolderLength || body > iFolderLength - consumed)
            throw KesFileCorruptFileException();
        if (header & KesItemData) {
            iDataSize = body;
            pDataStream = stream.Release();
            return;
        }
        Skip(*stream, body);
        consumed += body;
    }
}

// Reads are clipped to the data item, so at its end the call succeeds with countRead 0. Example:
// size 10, position 7, count 5 asks the stream for 3.
void KesFileFolderRead::Read(void* buffer, uint32_t count, uint32_t& countRead) {
    if (pChild) {
        pChild->Read(buffer, count, countRead);
        return;
    }
    if (iDataSize == 0 || !pDataStream)
        throw KesFileIncompleteReadException();
    countRead = 0;
    if (count > iDataSize - iDataPosition)
        count = iDataSize - iDataPosition;
    if (count == 0)
        return;
    if (!pDataStream->Read(buffer, count, countRead, false))
        throw KesFileErrorException();
    iDataPosition += countRead;
}

void KesFileFolderRead::Write(const void* buffer, uint32_t count) {
    if (pChild) {
        pChild->Write(buffer, count);
        return;
    }
    if (iDataSize == 0 || !pDataStream)
        throw KesFileIncompleteReadException();
    // A data item never grows.
    if (count > iDataSize - iDataPosition)
        throw KesFileCorruptFileException();
    if (count == 0)
        return;
    uint32_t written = 0;
    if (!pDataStream->Write(buffer, count, written) || written != count)
        throw KesFileErrorException();
    iDataPosition += count;
}

void KesFileFolderRead::GetDataSize(uint32_t& size) {
    if (pChild) {
        pChild->GetDataSize(size);
        return;
    }
    size = iDataSize;
}

// Offsets are taken as unsigned. So KesSeekEnd with -3 on a size of 10 wraps to 7, while any
// positive end offset lands past the size and fails. An unknown origin changes nothing and reports
// success.
bool KesFileFolderRead::SeekData(int32_t offset, int32_t origin) {
    if (pChild)
        return pChild->SeekData(offset, origin);
    if (iDataSize == 0 || !pDataStream)
        throw KesFileCorruptFileException();
    const auto move = static_cast<uint32_t>(offset);
    uint32_t target = 0;
    switch (origin) {
    case KesSeekStart:
        target = move;
        break;
    case KesSeekCurrent:
        target = iDataPosition + move;  // unsigned: a move before the start wraps and fails
        break;
    case KesSeekEnd:
        target = iDataSize + move;
        break;
    default:
        return true;
    }
    if (target > iDataSize)
        return false;
    // Moves the stream by the difference from the tracked position, so pDataStream must stand at
    // iDataPosition; a backward move wraps through the casts.
    pDataStream->Seek(static_cast<int32_t>(target - iDataPosition), KesSeekCurrent);
    iDataPosition = target;
    return true;
}

// A cursor that already buffers is cloned into a view of it rather than buffered a second time.
// Otherwise a new buffering stream of length bytes starts where the cursor stands. Without
// inMemory the child reads through a plain clone.
KesFileStream* KesFileFolderRead::MakeChildStream(bool inMemory, uint32_t length) {
    if (inMemory) {
        if (dynamic_cast<KesMemoryFileStream*>(pCursor))
            return CloneOrThrow(*pCursor);
        return new KesMemoryFileStream(*pCursor, length);
    }
    return CloneOrThrow(*pCursor);
}

// iScanPosition and pCursor persist between calls, so each lookup starts after the previous match.
// An empty key matches the first non-data item, keyed or not. Unkeyed items never match a
// non-empty key. The child stream is made while the cursor stands just after the key, and then the
// body is skipped.
void KesFileFolderRead::OpenChild(const void* key, uint32_t keyLength, bool create, bool inMemory,
                                  bool locateData) {
    if (pChild) {
        pChild->OpenChild(key, keyLength, create, inMemory, locateData);
        return;
    }
    KesAutoPtr<KesFileStream> childStream;
    uint32_t childLength = 0;
    std::vector<unsigned char> keyBytes(keyLength);
    while (iScanPosition < iFolderLength) {
        uint32_t header = 0;
        if (!ReadHeader(*pCursor, header))
            break;
        iScanPosition += 4;
        uint32_t body = header & KesItemLengthMask;
        bool match = false;
        if (header & KesItemData) {
            match = false;
        } else if (keyLength == 0) {
            match = true;
        } else if (!(header & KesItemUnkeyed)) {
            // A key longer than its item cannot belong to it.
            if (body < keyLength)
                break;
            uint32_t got = 0;
            if (!pCursor->Read(keyBytes.data(), keyLength, got, false) || got != keyLength)
                break;
            body -= keyLength;
            iScanPosition += keyLength;
            match = std::memcmp(keyBytes.data(), key, keyLength) == 0;
        }
        // An item that runs past its folder ends the lookup, and a match
        // inside it does not count: its content is not the folder's.
        if (iScanPosition > iFolderLength || body > iFolderLength - iScanPosition)
            break;
        if (match) {
            childStream.Reset(MakeChildStream(inMemory, body));
            childLength = body;
        }
        Skip(*pCursor, body);
        iScanPosition += body;
        if (match)
            break;
    }
    // Not found covers both a key missing from the remaining items and a scan stopped by a damaged
    // item.
    if (!childStream.Get())
        throw KesFileFolderNotFoundException();
    // If LocateData throws, the guard deletes the child and its stream; only a ready child joins
    // the chain.
    KesAutoPtr<KesFileFolderRead> child(new KesFileFolderRead(childStream.Release(), childLength));
    if (locateData)
        child->LocateData();
    pChild = child.Release();
}

// Closes the deepest open child: a child that has its own child open closes that one instead.
// False only when no child is open here.
bool KesFileFolderRead::CloseChild() {
    if (!pChild)
        return false;
    if (pChild->CloseChild())
        return true;
    delete pChild;
    pChild = nullptr;
    return true;
}

// Starts over on a fresh clone of the base stream, independent of pCursor, so listing keys does
// not disturb child lookup.
bool KesFileFolderRead::FirstChildKey(void* buffer, uint32_t length) {
    if (pChild)
        return pChild->FirstChildKey(buffer, length);
    KesFileStream* stream = CloneOrThrow(*pBaseStream);
    delete pEnumStream;
    pEnumStream = stream;
    iEnumPosition = 0;
    return NextChildKey(buffer, length);
}

// Copies the first length bytes of the next keyed item into buffer, passing over data and unkeyed
// items. With length 4, a keyed item of body 10 gives its 4 key bytes and skips the other 6. A
// keyed item shorter than length, or a damaged item, ends the listing with false.
bool KesFileFolderRead::NextChildKey(void* buffer, uint32_t length) {
    if (pChild)
        return pChild->NextChildKey(buffer, length);
    if (!pEnumStream)
        return false;
    while (iEnumPosition < iFolderLength) {
        uint32_t header = 0;
        if (!ReadHeader(*pEnumStream, header))
            return false;
        iEnumPosition += 4;
        const uint32_t body = header & KesItemLengthMask;
        if (iEnumPosition > iFolderLength || body > iFolderLength - iEnumPosition)
            return false;
        const bool keyed = !(header & (KesItemData | KesItemUnkeyed));
        if (keyed) {
            if (body < length)
                return false;
            uint32_t got = 0;
            if (!pEnumStream->Read(buffer, length, got, false) || got != length)
                return false;
            Skip(*pEnumStream, body - length);
        } else {
            Skip(*pEnumStream, body);
        }
        iEnumPosition += body;
        if (keyed)
            return true;
    }
    return false;
}
