#include "KesZipDecodeAhead.h"

#include <zlib.h>
#include <new>
#include <utility>

#include "KesZipCatalog.h"
#include "KesZipEntryData.h"
#include "KesZipEntryWriter.h"
#include "KesZipFileStream.h"

KesZipDecodeAhead::KesZipDecodeAhead(std::shared_ptr<const KesZipCatalog> listed)
    : catalog(std::move(listed)), thread([this] { Run(); }) {}

KesZipDecodeAhead::~KesZipDecodeAhead() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    requested.notify_one();
    thread.join();
    if (zip)
        unzClose(zip);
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

bool KesZipDecodeAhead::Decode(int32_t index, Slot& slot) {
    const KesZipIdentity& identity = catalog->Identity();
    if (!zip && !openFailed) {
        KesZipFileStream* stream = nullptr;
        zlib_filefunc64_def functions = KesZipFileStream::Functions(&stream);
        zip = unzOpen2_64(identity.path.c_str(), &functions);
        // Another file in the archive's place (or, for a relative path, under
        // another current directory): nothing of it is used. One of the same
        // size serves only entries whose records match the listing's.
        if (zip && stream->Size() != identity.size) {
            unzClose(zip);
            zip = nullptr;
        }
        openFailed = !zip;
        if (zip)
            stream->KeepRegion(identity.directoryOffset, identity.size);
    }
    if (!zip)
        return false;

    const KesZipEntry& entry = catalog->Entries()[index];
    if (!KesZipStillListed(zip, entry, catalog->Place(index)))
        return false;
    KesZipEntryData data(zip);
    if (data.Open(entry, catalog->Place(index)) != KesZipOk)
        return false;
    const auto size = static_cast<size_t>(entry.size);
    try {
        slot.data = std::make_unique_for_overwrite<uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Read to the end, where the last checks are made.
    for (;;) {
        const int64_t got = data.Read(slot.data.get() + slot.length, size - slot.length);
        if (got <= 0)
            return got == 0 && data.Close() == KesZipOk && slot.length == size;
        slot.length += static_cast<size_t>(got);
    }
}
