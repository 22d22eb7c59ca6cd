// Decodes the entry most likely asked for next on a thread of its own, over
// its own handle on the archive, while the caller writes the current one: for
// an archive of many small files, inflating one and writing another need not
// take turns. What the caller gets has passed every check a direct read makes
// (method, size, CRC-32, the directory record still the one listed); anything
// else is left for the caller to read itself, so that failures are found and
// reported exactly as without this.
#pragma once

#include <minizip/unzip.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

class KesZipCatalog;

class KesZipEntryAhead {
public:
    // Larger entries are written while they are read, as ever.
    static constexpr int64_t kLimit = 1024 * 1024;

    explicit KesZipEntryAhead(std::shared_ptr<const KesZipCatalog> catalog);
    ~KesZipEntryAhead();
    KesZipEntryAhead(const KesZipEntryAhead&) = delete;
    KesZipEntryAhead& operator=(const KesZipEntryAhead&) = delete;

    // True when the entry at index holds data that may be decoded ahead.
    static bool Suits(const KesZipCatalog& catalog, int32_t index);

    // Begins decoding the entry at index; a request not yet begun is dropped.
    void Start(int32_t index);

    // The entry's checked data when it was decoded ahead, waiting while it is
    // being decoded; valid until the next Take. Nothing otherwise.
    std::optional<std::span<const uint8_t>> Take(int32_t index);

private:
    // Bytes of one entry; grown, never shrunk, so that it is allocated once.
    struct Buffer {
        std::unique_ptr<uint8_t[]> bytes;
        size_t capacity = 0;
        size_t length = 0;
    };

    void Run();
    bool Decode(int32_t index, Buffer& into);

    const std::shared_ptr<const KesZipCatalog> catalog;
    unzFile zip = nullptr;  // the decoding thread's own, opened on its first entry
    bool openFailed = false;

    std::mutex mutex;
    std::condition_variable requested;  // to the decoding thread
    std::condition_variable finished;   // to a Take waiting for its entry
    int32_t wanted = -1;                // requested, not yet begun
    int32_t decoding = -1;              // being decoded
    int32_t decoded = -1;               // checked, its data in done
    bool stopping = false;
    Buffer working;  // the decoding thread's
    Buffer done;
    Buffer handed;  // the caller's since its Take

    std::thread thread;  // last: started once everything above is in place
};
