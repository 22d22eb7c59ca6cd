#include "KesZipDecodeAhead.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "KesZipCatalog.h"
#include "KesZipFileStream.h"

namespace {

constexpr uint64_t kWindow = 256 * 1024;
constexpr uint64_t kMinReach = 16 * 1024;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kZip64Marker = 0xFFFFFFFFu;
constexpr uint16_t kDataDescriptorFlag = 0x0008;
// Room for the local extra field in the first read of an entry; a longer one
// costs a second read.
constexpr uint64_t kExtraGuess = 256;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16;
}

}  // namespace

KesZipDecodeAhead::KesZipDecodeAhead(std::shared_ptr<const KesZipCatalog> listed)
    : catalog(std::move(listed)),
      inflater(nullptr, libdeflate_free_decompressor),
      thread([this] { Run(); }) {}

KesZipDecodeAhead::~KesZipDecodeAhead() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    requested.notify_one();
    thread.join();
}

bool KesZipDecodeAhead::Suits(int32_t index) const {
    if (index < 0 || index >= catalog->Count())
        return false;
    const KesZipEntry& entry = catalog->Entries()[index];
    const uint16_t method = catalog->Place(index).method;
    return !entry.encrypted && !entry.directory && entry.size >= 0 && entry.size <= kLimit &&
           (method == 0 || method == Z_DEFLATED);
}

void KesZipDecodeAhead::Plan(std::vector<int32_t> order) {
    {
        const std::lock_guard lock(mutex);
        DropPlan();
        plan = std::move(order);
    }
    requested.notify_one();
}

void KesZipDecodeAhead::DropPlan() {
    plan.clear();
    begun = 0;
    ++generation;
    ready.clear();
    readyBytes = 0;
}

bool KesZipDecodeAhead::MayBegin() const {
    if (stopping || begun >= plan.size())
        return false;
    if (ready.empty())
        return true;
    const int32_t next = plan[begun];
    const int64_t size = Suits(next) ? catalog->Entries()[next].size : 0;
    return ready.size() < kMaxEntries && readyBytes + size <= kMaxBytes;
}

std::optional<std::span<const uint8_t>> KesZipDecodeAhead::Take(int32_t index) {
    std::unique_lock lock(mutex);
    if (ready.empty() && decoding == index)
        finished.wait(lock, [&] { return decoding != index; });
    if (ready.empty()) {
        // Not begun yet: reading it here is sooner than waiting for the thread.
        if (begun < plan.size() && plan[begun] == index && decoding < 0) {
            ++begun;
            return std::nullopt;
        }
        DropPlan();
        return std::nullopt;
    }
    if (ready.front().index != index) {
        DropPlan();
        return std::nullopt;
    }
    handed = std::move(ready.front());
    ready.pop_front();
    readyBytes -= static_cast<int64_t>(handed.length);
    // Woken when half the room is free again, not for every entry taken.
    const bool wake = ready.size() <= kMaxEntries / 2 && readyBytes <= kMaxBytes / 2 && MayBegin();
    lock.unlock();
    if (wake)
        requested.notify_one();
    if (!handed.checked)
        return std::nullopt;
    return std::span<const uint8_t>(handed.data.get(), handed.length);
}

void KesZipDecodeAhead::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        requested.wait(lock, [&] { return stopping || MayBegin(); });
        if (stopping)
            return;
        Slot slot;
        slot.index = plan[begun++];
        const uint64_t planned = generation;
        if (Suits(slot.index)) {
            decoding = slot.index;
            lock.unlock();
            slot.checked = Decode(slot.index, slot);
            lock.lock();
            decoding = -1;
        }
        if (generation == planned) {
            try {
                ready.push_back(std::move(slot));
                readyBytes += static_cast<int64_t>(ready.back().length);
            } catch (const std::bad_alloc&) {
                DropPlan();  // the caller reads every entry itself
            }
        }
        finished.notify_one();
    }
}

bool KesZipDecodeAhead::StillListed(const KesZipEntry& entry, const KesZipEntryPlace& place) {
    uint8_t header[kCentralHeaderSize];
    const uint64_t at = place.position.pos_in_zip_directory;
    if (!stream->ReadAt(at, header, sizeof header) || U32(header) != kCentralSignature)
        return false;
    const uint32_t compressed = U32(header + 20);
    const uint32_t size = U32(header + 24);
    // Zip64 sizes are left to the direct read.
    if (compressed == kZip64Marker || size == kZip64Marker || U16(header + 8) != place.flags ||
        U16(header + 10) != place.method || U32(header + 16) != place.crc ||
        compressed != static_cast<uint64_t>(entry.compressedSize) ||
        size != static_cast<uint64_t>(entry.size))
        return false;
    const uint16_t nameLength = U16(header + 28);
    if (nameLength != std::strlen(entry.name))
        return false;
    char name[0x10000];
    return stream->ReadAt(at + kCentralHeaderSize, name, nameLength) &&
           std::memcmp(name, entry.name, nameLength) == 0;
}

const uint8_t* KesZipDecodeAhead::Bytes(uint64_t offset, uint64_t length) {
    const uint64_t archiveSize = stream->Size();
    if (offset > archiveSize || length > archiveSize - offset)
        return nullptr;
    const bool backwards = offset < lastOffset;
    lastOffset = offset;
    if (offset >= windowStart && offset + length <= windowStart + windowLength) {
        ++windowUses;
        return window.get() + (offset - windowStart);
    }
    if (length > kWindow) {
        try {
            large = std::make_unique_for_overwrite<uint8_t[]>(length);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        return stream->ReadDirect(offset, large.get(), static_cast<uint32_t>(length)) ? large.get()
                                                                                      : nullptr;
    }
    if (!window)
        window = std::make_unique_for_overwrite<uint8_t[]>(kWindow);
    // Entries taken one after the other, forwards or backwards, are read
    // many at a time: the window grows while it serves several and shrinks
    // while the order jumps about the archive (a writer's own file order).
    reach = windowUses > 1 ? std::min(reach * 2, kWindow) : std::max(reach / 2, kMinReach);
    windowUses = 1;
    const uint64_t want = std::max(length, reach);
    const uint64_t end = offset + length;
    windowStart = backwards ? (end > want ? end - want : 0) : offset;
    windowLength = std::min(want, archiveSize - windowStart);
    if (!stream->ReadDirect(windowStart, window.get(), static_cast<uint32_t>(windowLength))) {
        windowLength = 0;
        return nullptr;
    }
    return window.get() + (offset - windowStart);
}

bool KesZipDecodeAhead::Decode(int32_t index, Slot& slot) {
    const KesZipIdentity& identity = catalog->Identity();
    if (!stream && !openFailed) {
        // Another file in the archive's place (or, for a relative path, under
        // another current directory): nothing of it is used. One of the same
        // size serves only entries whose records match the listing's.
        stream.reset(KesZipFileStream::Open(identity.path.c_str()));
        if (stream && stream->Size() != identity.size)
            stream.reset();
        inflater.reset(libdeflate_alloc_decompressor());
        openFailed = !stream || !inflater;
        if (stream)
            stream->KeepRegion(identity.directoryOffset, identity.size);
    }
    if (openFailed)
        return false;

    const KesZipEntry& entry = catalog->Entries()[index];
    const KesZipEntryPlace& place = catalog->Place(index);
    const auto size = static_cast<uint64_t>(entry.size);
    const auto compressed = static_cast<uint64_t>(entry.compressedSize);
    const bool deflated = place.method == Z_DEFLATED;
    // The rules of a direct read: stored data is its own size, deflated data
    // is there unless the entry is empty.
    if (deflated ? compressed == 0 && size != 0 : compressed != size)
        return false;
    if (compressed > 2 * static_cast<uint64_t>(kLimit) || !StillListed(entry, place))
        return false;

    // The local header as the direct read takes it: the same method and name
    // length, and the same CRC-32 and sizes unless they follow the data.
    const auto position = static_cast<uint64_t>(entry.position);
    const uint64_t nameLength = std::strlen(entry.name);
    uint64_t wanted = kLocalHeaderSize + nameLength + kExtraGuess + compressed;
    const uint8_t* local = Bytes(position, std::min(wanted, stream->Size() - position));
    if (!local || U32(local) != kLocalSignature || U16(local + 8) != place.method ||
        U16(local + 26) != nameLength)
        return false;
    if (!(place.flags & kDataDescriptorFlag) &&
        (U32(local + 14) != place.crc ||
         (U32(local + 18) != compressed && U32(local + 18) != kZip64Marker) ||
         (U32(local + 22) != size && U32(local + 22) != kZip64Marker)))
        return false;
    const uint64_t dataAt = kLocalHeaderSize + nameLength + U16(local + 28);
    if (dataAt + compressed > wanted) {
        wanted = dataAt + compressed;
        local = Bytes(position, wanted);
        if (!local)
            return false;
    }
    const uint8_t* data = local + dataAt;

    try {
        slot.data = std::make_unique_for_overwrite<uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (deflated && compressed > 0) {
        // The stream must end exactly at the declared size and at the end of
        // the stored bytes.
        size_t used = 0;
        size_t made = 0;
        if (libdeflate_deflate_decompress_ex(inflater.get(), data, compressed, slot.data.get(),
                                             size, &used, &made) != LIBDEFLATE_SUCCESS ||
            used != compressed || made != size)
            return false;
    } else {
        std::memcpy(slot.data.get(), data, size);
    }
    slot.length = size;
    return libdeflate_crc32(0, slot.data.get(), size) == place.crc;
}
