/*
 * Keeps, for each host folder path, a table from folded Windows name to host name, together with
 * the folder's device, inode and modification time when it was listed. FindNoCase checks the
 * folder, reuses the table only while all of those match, and otherwise drops it and lists the
 * folder again. The Note calls update a table that is already held after this process changes the
 * folder, then adopt the folder's new time so the next lookup does not list it again. All state is
 * global and guarded by gIndexMutex. The total number of names held is kept under kNameBudget by
 * evicting the table that was used longest ago.
 */
#include "KesFolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "KesAnsiText.h"
#include "KesMachine.h"
#include "KesMachinePaths.h"

namespace kes::kernel32 {
namespace {

// About 100 bytes a name: the indexes stay within a few MiB whatever is installed.
constexpr size_t kNameBudget = 32768;

struct FolderIndex {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    // A multimap because several host names can fold to one key, for example "a.txt" and "A.TXT".
    std::multimap<std::string, std::string> names;  // folded Windows name -> host name
    // The gUseClock value at the last lookup; MakeRoom evicts the table with the smallest value
    // first.
    uint64_t lastUse = 0;
};

std::mutex gIndexMutex;
std::unordered_map<std::string, FolderIndex> gIndexes;
// The sum of names.size() over gIndexes; Drop, Add, Remove, FindNoCase and ForgetFolderIndexes
// each keep it in step.
size_t gIndexedNames = 0;
uint64_t gUseClock = 0;

// Converts to ANSI before uppercasing, so keys compare equal to UpperAnsi(ansiName) in FindNoCase.
std::string Folded(const std::string& hostName) {
    return UpperAnsi(machine::AnsiFromUtf8(hostName));
}

// The time is compared to the nanosecond; a folder replaced by another inode, or changed since
// listing, no longer matches.
bool SameFolder(const FolderIndex& index, const struct stat& status) {
    return index.device == status.st_dev && index.inode == status.st_ino &&
           index.modified.tv_sec == status.st_mtim.tv_sec &&
           index.modified.tv_nsec == status.st_mtim.tv_nsec;
}

// The caller holds gIndexMutex. The count is reduced before erase, because the iterator is invalid
// afterwards.
void Drop(std::unordered_map<std::string, FolderIndex>::iterator it) {
    gIndexedNames -= it->second.names.size();
    gIndexes.erase(it);
}

// Evicts the folders used longest ago until extra more names fit.
bool MakeRoom(size_t extra) {
    // A folder larger than the whole budget is never cached, and the tables already held are left
    // alone.
    if (extra > kNameBudget) {
        return false;
    }
    // Example: with 32000 names held and extra 1000, the oldest tables go until at most 31768
    // remain. With extra 0 this only trims back after Add has pushed the count over the budget.
    while (gIndexedNames + extra > kNameBudget && !gIndexes.empty()) {
        auto oldest = gIndexes.begin();
        for (auto it = gIndexes.begin(); it != gIndexes.end(); ++it) {
            if (it->second.lastUse < oldest->second.lastUse) {
                oldest = it;
            }
        }
        Drop(oldest);
    }
    return true;
}

bool List(const std::string& folder, std::multimap<std::string, std::string>& names) {
    // The closedir deleter closes the directory on every return path.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    if (!directory) {
        return false;
    }
    while (const dirent* entry = readdir(directory.get())) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace(Folded(entry->d_name), entry->d_name);
        }
    }
    return true;
}

// Picks the smallest host name in byte order among those folding to key, so the choice does not
// depend on readdir order; gives nullopt when none do.
std::optional<std::string> Smallest(const std::multimap<std::string, std::string>& names,
                                    const std::string& key) {
    std::optional<std::string> best;
    const auto [first, last] = names.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (!best || it->second < *best) {
            best = it->second;
        }
    }
    return best;
}

// An exact host name already present is skipped, so the count is not raised twice for one entry.
void Add(FolderIndex& index, const std::string& name) {
    const std::string key = Folded(name);
    const auto [first, last] = index.names.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->second == name) {
            return;
        }
    }
    index.names.emplace(key, name);
    ++gIndexedNames;
}

// Erases at most one entry with that exact host name; does nothing when it is absent.
void Remove(FolderIndex& index, const std::string& name) {
    const auto [first, last] = index.names.equal_range(Folded(name));
    for (auto it = first; it != last; ++it) {
        if (it->second == name) {
            index.names.erase(it);
            --gIndexedNames;
            return;
        }
    }
}

// After a change of this process in the folder of host: the index follows
// the change and takes the folder's new time, or goes when it cannot.
template <typename Change>
void Follow(const std::string& host, Change change) {
    const HostSplit split = SplitHost(host);
    std::lock_guard lock(gIndexMutex);
    const auto it = gIndexes.find(split.folder);
    if (it == gIndexes.end()) {
        return;
    }
    struct stat status {};
    const HostAt at = AtHost(it->first);
    // The stat follows links. If the folder is gone or is now a different inode, the table is
    // dropped rather than edited.
    if (fstatat(at.folder, at.path, &status, 0) != 0 || it->second.device != status.st_dev ||
        it->second.inode != status.st_ino) {
        Drop(it);
        return;
    }
    change(it->second, split.name);
    // Taking the new time lets the next SameFolder check pass without listing the folder again.
    it->second.modified = status.st_mtim;
}

}  // namespace

// listed stays false until the folder has been found to be a directory and listed (or its current
// table reused).
std::optional<std::string> FindNoCase(const std::string& folder, std::string_view ansiName,
                                      bool* listed) {
    if (listed != nullptr) {
        *listed = false;
    }
    const std::string key = UpperAnsi(ansiName);
    struct stat status {};
    const HostAt at = AtHost(folder);
    if (fstatat(at.folder, at.path, &status, 0) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    std::lock_guard lock(gIndexMutex);
    if (const auto it = gIndexes.find(folder); it != gIndexes.end()) {
        if (SameFolder(it->second, status)) {
            it->second.lastUse = ++gUseClock;
            if (listed != nullptr) {
                *listed = true;
            }
            return Smallest(it->second.names, key);
        }
        // A stale table is dropped before listing, so its names leave the count.
        Drop(it);
    }
    // The stamp is taken before listing, so a change during the listing moves the time and forces
    // a new listing next time.
    FolderIndex index{status.st_dev, status.st_ino, status.st_mtim, {}, ++gUseClock};
    if (!List(folder, index.names)) {
        return std::nullopt;
    }
    if (listed != nullptr) {
        *listed = true;
    }
    std::optional<std::string> found = Smallest(index.names, key);
    // When the folder cannot fit, the answer is still returned but nothing is cached, so that
    // folder is listed on every call.
    if (MakeRoom(index.names.size())) {
        gIndexedNames += index.names.size();
        gIndexes.emplace(folder, std::move(index));
    }
    return found;
}

bool HoldsIndexOf(const std::string& folder) {
    std::lock_guard lock(gIndexMutex);
    return gIndexes.count(folder) != 0;
}

void NoteAdded(const std::string& host) {
    // Follow releases the mutex before the lock below is taken. The trim afterwards may evict any
    // table, including the one just updated.
    Follow(host, Add);
    std::lock_guard lock(gIndexMutex);
    MakeRoom(0);
}

void NoteRemoved(const std::string& host) {
    Follow(host, Remove);
}

void NoteRenamed(const std::string& from, const std::string& to) {
    const HostSplit source = SplitHost(from);
    // Across folders, each side is updated as its own change.
    if (source.folder != SplitHost(to).folder) {
        NoteRemoved(from);
        NoteAdded(to);
        return;
    }
    // Within one folder: one look at it for both names.
    const std::string& fromName = source.name;
    // Follow splits to, so toName is the new name in the same folder; one stat serves both edits.
    Follow(to, [&fromName](FolderIndex& index, const std::string& toName) {
        Remove(index, fromName);
        Add(index, toName);
    });
    std::lock_guard lock(gIndexMutex);
    MakeRoom(0);
}

void ForgetFolderIndexes() {
    std::lock_guard lock(gIndexMutex);
    // The next lookup of every folder lists it again.
    gIndexes.clear();
    gIndexedNames = 0;
}

}  // namespace kes::kernel32
