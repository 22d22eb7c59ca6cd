// Decodes the entries the caller plans to take, in its order, on a thread of
// their own and over their own handle on the archive, while the caller writes
// earlier ones: for an archive of many small files, inflating and writing need
// not take turns. The thread runs several entries ahead and is woken only when
// half of them were taken, not once per entry. What the caller gets has passed
// every check a direct read makes (method, size, CRC-32, the directory record
// still the one listed); anything else is left to the caller to read itself,
// so that failures are found and reported exactly as without this. Entries
// are read straight from the archive (a window around the one wanted, on the
// side the next ones lie) and inflated and checked whole by libdeflate.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

class KesZipCatalog;
class KesZipFileStream;
struct KesZipEntry;
struct KesZipEntryPlace;
struct libdeflate_decompressor;

class KesZipDecodeAhead {
public:
    // Larger entries are written while they are read, as ever.
    static constexpr int64_t kLimit = 1024 * 1024;
    // How far ahead the thread may run, in entries and in decoded bytes.
    static constexpr size_t kMaxEntries = 16;
    static constexpr int64_t kMaxBytes = 2 * kLimit;

    explicit KesZipDecodeAhead(std::shared_ptr<const KesZipCatalog> catalog);
    ~KesZipDecodeAhead();
    KesZipDecodeAhead(const KesZipDecodeAhead&) = delete;
    KesZipDecodeAhead& operator=(const KesZipDecodeAhead&) = delete;

    // The indexes of the entries the caller will take next, in order; replaces
    // the plan before.
    void Plan(std::vector<int32_t> order);

    // The entry's checked data when it was decoded ahead, waiting while it is
    // being decoded; valid until the next Take. Nothing otherwise. An entry
    // other than the next planned one ends the plan.
    std::optional<std::span<const uint8_t>> Take(int32_t index);

private:
    struct Slot {
        int32_t index = -1;
        std::unique_ptr<uint8_t[]> data;
        size_t length = 0;
        bool checked = false;  // decoded and passed every check
    };

    // True when the entry at index holds data that may be decoded ahead.
    bool Suits(int32_t index) const;
    void Run();
    bool Decode(int32_t index, Slot& slot);
    // The directory record at place is still the one listed for entry.
    bool StillListed(const KesZipEntry& entry, const KesZipEntryPlace& place);
    // length bytes of the archive at offset, valid until the next call; null
    // when they cannot be read.
    const uint8_t* Bytes(uint64_t offset, uint64_t length);
    // Whether the thread may begin the next planned entry; under the lock.
    bool MayBegin() const;
    void DropPlan();  // under the lock

    const std::shared_ptr<const KesZipCatalog> catalog;
    // The decoding thread's own, made on its first entry.
    std::unique_ptr<KesZipFileStream> stream;
    bool openFailed = false;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater;
    std::unique_ptr<uint8_t[]> window;
    uint64_t windowStart = 0;
    uint64_t windowLength = 0;
    uint64_t lastOffset = 0;
    uint64_t reach = 16 * 1024;        // of the next read of the window
    uint32_t windowUses = 0;           // entries the window served
    std::unique_ptr<uint8_t[]> large;  // an entry larger than the window

    std::mutex mutex;
    std::condition_variable requested;  // to the decoding thread
    std::condition_variable finished;   // to a Take waiting for its entry
    std::vector<int32_t> plan;
    size_t begun = 0;         // planned entries the thread took up (or the caller read itself)
    uint64_t generation = 0;  // counts plans, so that a decoding for an ended one is thrown away
    std::deque<Slot> ready;   // in planned order
    int64_t readyBytes = 0;
    int32_t decoding = -1;
    bool stopping = false;
    Slot handed;  // the caller's since its Take

    std::thread thread;  // last: started once everything above is in place
};
