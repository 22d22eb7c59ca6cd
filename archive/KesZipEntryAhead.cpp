/*
 * Decodes one entry ahead of the caller, holding one slot. Start records the wanted index under
 * the mutex and wakes the thread. Run takes that index, decodes it with the lock released, and
 * publishes it by swapping the working buffer into done. Take waits while that index is decoding,
 * then swaps done into handed, so the span it returns stays valid until the next Take. The three
 * buffers rotate by swapping, so no bytes are copied. The destructor stops and joins the thread
 * before closing the thread's own archive handle.
 */
#include "KesZipEntryAhead.h"

#include <algorithm>
#include <utility>
#include <zlib.h>

#include "KesZipCatalog.h"
#include "KesZipEntryWriter.h"
#include "KesZipFileStream.h"

KesZipEntryAhead::KesZipEntryAhead(std::shared_ptr<const KesZipCatalog> listed)
    : catalog(std::move(listed)), thread([this] { Run(); }) {}

KesZipEntryAhead::~KesZipEntryAhead() {
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    requested.notify_one();
    thread.join();
    // The handle is closed only after the join, since the thread uses it until Run returns.
    if (zip) unzClose(zip);
}

bool KesZipEntryAhead::Suits(const KesZipCatalog& catalog, int32_t index) {
    if (index < 0 || index >= catalog.Count()) return false;
    const KesZipEntry& entry = catalog.Entries()[index];
    const uint16_t method = catalog.Place(index).method;
    return !entry.encrypted && !entry.directory && entry.size >= 0 && entry.size <= kLimit &&
           (method == 0 || method == Z_DEFLATED);
}

void KesZipEntryAhead::Start(int32_t index) {
    {
        const std::lock_guard lock(mutex);
        wanted = index;
    }
    requested.notify_one();
}

std::optional<std::span<const uint8_t>> KesZipEntryAhead::Take(int32_t index) {
    std::unique_lock lock(mutex);
    // Not begun yet: reading it here is sooner than waiting for the thread.
    if (wanted == index) wanted = -1;
    // An index that is neither wanted nor being decoded ends the wait at once; the decoding of
    // some other index is not waited for.
    finished.wait(lock, [&] { return decoding != index; });
    // decoded names only the last checked entry. An entry that failed, or was superseded by a
    // later Start, gives nothing, and the caller reads it itself.
    if (decoded != index) return std::nullopt;
    decoded = -1;
    // The swap gives the thread the caller's previous buffer to refill as done.
    std::swap(done, handed);
    return std::span<const uint8_t>(handed.bytes.get(), handed.length);
}

void KesZipEntryAhead::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        requested.wait(lock, [&] { return stopping || wanted >= 0; });
        if (stopping) return;
        // Clearing wanted makes a Start that arrives during this decode a new request rather than
        // a repeat of this one.
        const int32_t index = std::exchange(wanted, -1);
        decoding = index;
        // The lock is released while decoding so that Start and Take are not held up; decoding
        // tells Take to wait for this index.
        lock.unlock();
        const bool checked = Decode(index, working);
        lock.lock();
        decoding = -1;
        decoded = checked ? index : -1;
        // On failure done keeps stale bytes, but decoded is -1, so Take never returns them.
        if (checked) std::swap(working, done);
        finished.notify_one();
    }
}

bool KesZipEntryAhead::Decode(int32_t index, Buffer& into) {
    const KesZipIdentity& identity = catalog->Identity();
    // openFailed stops a failed open from being retried for every later entry.
    if (!zip && !openFailed) {
        KesZipFileStream* stream = nullptr;
        zlib_filefunc64_def functions = KesZipFileStream::Functions(&stream);
        zip = unzOpen2_64(identity.path.c_str(), &functions);
        // Another file in the archive's place: nothing of it is used.
        if (zip && stream->Size() != identity.size) {
            unzClose(zip);
            zip = nullptr;
        }
        openFailed = !zip;
        if (zip) stream->KeepRegion(identity.directoryOffset, identity.size);
    }
    if (!zip) return false;

    const KesZipEntry& entry = catalog->Entries()[index];
    if (!KesZipStillListed(zip, entry, catalog->Place(index)) || unzOpenCurrentFile(zip) != UNZ_OK) return false;
    const auto size = static_cast<size_t>(entry.size);
    // For example, entries of 10 KB and then 4 KB share one 10 KB allocation; a later 20 KB entry
    // replaces it.
    if (into.capacity < size) {
        into.bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
        into.capacity = size;
    }
    into.length = 0;
    // unzReadCurrentFile may return fewer bytes than asked, so this loops. A return of 0 or an
    // error ends the loop early, and the length check below then rejects the entry.
    while (into.length < size) {
        const int got = unzReadCurrentFile(zip, into.bytes.get() + into.length, static_cast<unsigned>(size - into.length));
        if (got <= 0) break;
        into.length += static_cast<size_t>(got);
    }
    // The checksum is compared only once the whole entry was read.
    return unzCloseCurrentFile(zip) == UNZ_OK && into.length == size;
}
