/*
 * Serves registry calls from a Wine prefix's system.reg and user.reg, through state that the whole
 * process shares under one recursive mutex. Begin takes that mutex, drops everything cached when
 * the prefix changes, takes the server lock for writes and clears leftover temporary files, then
 * re-reads only the files that changed on disk. Key ids are either fixed roots or interned (hive,
 * folded path) pairs that Resolve walks afresh on every use, so an id outlives a re-read. Changes
 * go to the in-memory WineHive and mark its file dirty. Commit writes dirty files through a
 * temporary file and a rename; Rollback forgets them so the next Begin reads them again.
 */
#include "KesWineRegistryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "KesThreadWait.h"
#include "KesWineRegistryHive.h"
#include "KesWineRegistryText.h"

namespace kes::registry {
namespace {

constexpr int kSystem = 0;
constexpr int kUser = 1;
constexpr const char* kFileNames[] = {"system.reg", "user.reg"};
constexpr KeyId kClassesRoot = 1;
constexpr KeyId kCurrentUser = 2;
constexpr KeyId kLocalMachine = 3;
constexpr KeyId kUsers = 4;  // listed empty: no user's hive but the current one
// Ids below this are the fixed roots; path ids count up from it in the order they were first asked
// for.
constexpr KeyId kFirstPathId = 100;

// The record at an index of a listing, as the enumeration calls take them.
template <typename Record>
LONG RecordAt(const std::vector<Record>& records, DWORD index, Record& record) {
    // An index past the end gives ERROR_NO_MORE_ITEMS, which ends an enumeration.
    if (index >= records.size())
        return ERROR_NO_MORE_ITEMS;
    record = records[index];
    return ERROR_SUCCESS;
}

struct HiveFile {
    WineHive hive;
    bool loaded = false;
    bool dirty = false;
    // The stat of the file as last read or written by this process; an unchanged one lets Load
    // skip the file.
    struct stat identity {};
};

// What every store of the process shares: the files as last read, and the
// ids handed out for keys, by path, so that a handle outlives a reading.
struct WineState {
    // Recursive: a thread waiting for the server's lock lets its window
    // messages through, and what they run may use the registry in turn.
    std::recursive_mutex mutex;
    std::filesystem::path root;
    HiveFile files[2];
    std::vector<std::pair<int, std::u16string>> paths;  // id - kFirstPathId: folded path
    // Maps each path back to its id, so the same key asked for twice, in any letter case, gets one
    // id.
    std::map<std::pair<int, std::u16string>, KeyId> ids;
};

WineState& State() {
    static WineState state;
    return state;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    // Device, inode, size and modification time to the nanosecond must all match for the file to
    // count as unchanged.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool ReadWhole(const std::filesystem::path& path, std::string& text, struct stat& identity) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The size comes from fstat, and reading goes on until the buffer is full. An early end of
    // file or a read error fails, and an empty file reads as empty text.
    bool read = fstat(fd, &identity) == 0;
    if (read) {
        text.resize(static_cast<size_t>(identity.st_size));
        size_t done = 0;
        while (read && done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            read = got > 0;
            done += read ? static_cast<size_t>(got) : 0;
        }
    }
    close(fd);
    return read;
}

// The file's new text under a name of its own, synced, then moved over it.
bool WriteWhole(const std::filesystem::path& path, const std::string& text, struct stat& identity) {
    static std::atomic<unsigned> written{0};
    std::filesystem::path building = path;
    // The process id and a counter make the temporary name unique per write, and O_EXCL refuses a
    // name that is already taken.
    building += ".kes-" + std::to_string(getpid()) + "-" + std::to_string(++written);
    struct stat old {};
    // The new file takes the old file's permission bits, or 0644 when there is none yet.
    const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0644;
    const int fd = open(building.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < text.size()) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        ok = put > 0;
        done += ok ? static_cast<size_t>(put) : 0;
    }
    // The data is synced before the rename, so the name never points at a partial text. The fstat
    // identity is that of the inode the rename puts in place, so the next Load sees its own write
    // as unchanged.
    ok = ok && fsync(fd) == 0 && fstat(fd, &identity) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(building.c_str(), path.c_str()) == 0)
        return true;
    // On any failure the temporary file is removed and the original stays as it was.
    unlink(building.c_str());
    return false;
}

// A 64-bit prefix made without Wine's 32-bit part has no 32-bit uninstall
// key, which every Windows machine has; it is there from the first reading
// on, and in the file with the next write.
void AddThirtyTwoBitUninstallKey(WineHive& hive) {
    size_t key = WineHive::kRoot;
    for (const char16_t* name :
         {u"Software", u"Wow6432Node", u"Microsoft", u"Windows", u"CurrentVersion", u"Uninstall"}) {
        const size_t child = hive.Find(key, name);
        // Each missing level is made with Add, which stamps it, so the key enters Text. The file
        // is not marked dirty, and this is repeated every time system.reg is re-read.
        key = child != WineHive::kNone ? child : hive.Add(key, name);
    }
}

// A file being written is named "<file>.kes-..." until it takes its place,
// and only while the server's lock is held: one found by the lock's holder was
// left by a writer that was killed.
void RemoveLeftovers(const std::filesystem::path& root) {
    std::error_code error;
    // A directory error ends the scan without a report. Leftovers of either file are removed.
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().native();
        for (const char* file : kFileNames) {
            const std::string prefix = std::string(file) + ".kes-";
            if (name.compare(0, prefix.size(), prefix) == 0)
                unlink(it->path().c_str());
        }
    }
}

// Reads each file that is not the one last read.
LONG Load(WineState& state, bool win64) {
    for (int hive : {kSystem, kUser}) {
        HiveFile& file = state.files[hive];
        const std::filesystem::path path = state.root / kFileNames[hive];
        struct stat now {};
        // A missing file fails the whole load with ERROR_REGISTRY_IO_FAILED; if system.reg fails,
        // user.reg is not read.
        if (stat(path.c_str(), &now) != 0)
            return ERROR_REGISTRY_IO_FAILED;
        if (file.loaded && SameFile(now, file.identity))
            continue;
        std::string text;
        // The file is marked unloaded before reading, so a failed read or parse is retried on the
        // next Begin.
        file.loaded = false;
        if (!ReadWhole(path, text, file.identity))
            return ERROR_REGISTRY_IO_FAILED;
        if (!file.hive.Parse(text))
            return ERROR_REGISTRY_CORRUPT;
        if (hive == kSystem && win64)
            AddThirtyTwoBitUninstallKey(file.hive);
        file.loaded = true;
    }
    return ERROR_SUCCESS;
}

std::u16string FoldedPath(const WineHive& hive, size_t key) {
    // Builds the folded names from the key up to the root, joined by one backslash; the root gives
    // an empty path.
    std::u16string path;
    for (; key != WineHive::kRoot; key = hive.Parent(key))
        path = FoldedName(hive.Name(key)) + (path.empty() ? u"" : u"\\") + path;
    return path;
}

size_t WalkFolded(const WineHive& hive, std::u16string_view path) {
    size_t key = WineHive::kRoot;
    size_t start = 0;
    // An empty path gives the root, and the first missing name gives kNone.
    while (key != WineHive::kNone && start < path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        key = hive.Find(key, path.substr(start, end - start));
        start = end + 1;
    }
    return key;
}

bool IsNamed(const WineHive& hive, size_t key, std::u16string_view folded) {
    // The root and kNone never match, whatever name is given.
    return key != WineHive::kRoot && key != WineHive::kNone && FoldedName(hive.Name(key)) == folded;
}

}  // namespace

LONG WineRegistryStore::Open(const machine::WinePrefix& prefix,
                             std::unique_ptr<RegistryStore>& store) {
    store.reset(new WineRegistryStore(prefix));
    return ERROR_SUCCESS;
}

WineRegistryStore::~WineRegistryStore() {
    // Anything not committed is dropped, and the locks are released.
    Rollback();
}

LONG WineRegistryStore::Begin(bool write) {
    WineState& state = State();
    // The mutex stays held until End, so one store's transaction excludes every other thread's.
    inTransaction = std::unique_lock(state.mutex);
    // A different prefix empties the files and the id tables, so ids from the old prefix no longer
    // resolve.
    if (state.root != prefix.root) {
        for (HiveFile& file : state.files)
            file = HiveFile{};
        state.paths.clear();
        state.ids.clear();
        state.root = prefix.root;
    }
    writing = write;
    if (write) {
        // Only writers take the server lock. A failure releases the mutex and is returned as is.
        if (const LONG taken = serverLock.Take(prefix.root); taken != ERROR_SUCCESS) {
            End();
            return taken;
        }
        RemoveLeftovers(prefix.root);
    }
    const LONG loaded = Load(state, prefix.win64);
    if (loaded != ERROR_SUCCESS)
        End();
    return loaded;
}

LONG WineRegistryStore::Commit() {
    // Without an open transaction there is nothing to write, and success is returned.
    if (!inTransaction.owns_lock())
        return ERROR_SUCCESS;
    WineState& state = State();
    LONG result = ERROR_SUCCESS;
    for (int hive : {kSystem, kUser}) {
        HiveFile& file = state.files[hive];
        if (!file.dirty)
            continue;
        file.dirty = false;
        // After the first failed write, later dirty files are not written but are dropped the same
        // way, so the next Begin re-reads every one of them.
        if (result != ERROR_SUCCESS ||
            !WriteWhole(state.root / kFileNames[hive], file.hive.Text(), file.identity)) {
            file.loaded = false;  // read again: what is in memory never reached the file
            result = ERROR_REGISTRY_IO_FAILED;
        }
    }
    End();
    return result;
}

void WineRegistryStore::Rollback() {
    if (!inTransaction.owns_lock())
        return;
    for (HiveFile& file : State().files) {
        // Only dirty files are marked unloaded, so the next Load re-reads them from disk and
        // discards the changes in memory.
        if (file.dirty) {
            file.dirty = false;
            file.loaded = false;
        }
    }
    End();
}

void WineRegistryStore::End() {
    serverLock.Release();
    writing = false;
    if (inTransaction.owns_lock())
        inTransaction.unlock();
}

LONG WineRegistryStore::Resolve(KeyId id, Node& node) {
    WineState& state = State();
    // HKLM is the root of system.reg and HKCU the root of user.reg.
    if (id == kLocalMachine || id == kCurrentUser) {
        node = {id == kLocalMachine ? kSystem : kUser, WineHive::kRoot};
        return ERROR_SUCCESS;
    }
    std::pair<int, std::u16string> path;
    if (id == kClassesRoot) {
        // HKCR is looked up as SOFTWARE\CLASSES of system.reg on every call.
        path = {kSystem, u"SOFTWARE\\CLASSES"};
    } else if (id >= kFirstPathId && static_cast<size_t>(id - kFirstPathId) < state.paths.size()) {
        path = state.paths[static_cast<size_t>(id - kFirstPathId)];
    } else {
        return ERROR_KEY_DELETED;  // HKEY_USERS: no user's hive but the current one
    }
    // The stored path is walked again on each call, so a key removed or lost in a re-read gives
    // ERROR_KEY_DELETED.
    const size_t key = WalkFolded(state.files[path.first].hive, path.second);
    if (key == WineHive::kNone)
        return ERROR_KEY_DELETED;
    node = {path.first, key};
    return ERROR_SUCCESS;
}

KeyId WineRegistryStore::IdOf(const Node& node) {
    // A root maps back to its fixed id instead of a path id.
    if (node.key == WineHive::kRoot)
        return node.hive == kSystem ? kLocalMachine : kCurrentUser;
    WineState& state = State();
    std::pair<int, std::u16string> path{node.hive, FoldedPath(state.files[node.hive].hive, node.key)};
    const auto found = state.ids.find(path);
    if (found != state.ids.end())
        return found->second;
    // A new path gets the next id, so the first is 100 and the next 101. Ids are kept for as long
    // as the prefix stays the same.
    const KeyId id = kFirstPathId + static_cast<KeyId>(state.paths.size());
    state.paths.push_back(path);
    state.ids.emplace(std::move(path), id);
    return id;
}

LONG WineRegistryStore::Child(const Node& parent, std::string_view name, bool create,
                              Node& child) {
    WineState& state = State();
    HiveFile& file = state.files[parent.hive];
    WineHive& hive = file.hive;
    const std::u16string wide = Utf16FromAnsi(name);
    const std::u16string folded = FoldedName(wide);
    const auto findOrAdd = [&](size_t under, std::u16string_view wanted) {
        size_t found = hive.Find(under, wanted);
        if (found == WineHive::kNone && create) {
            found = hive.Add(under, wanted);
            file.dirty = true;
        }
        return found;
    };
    size_t key = WineHive::kNone;
    // On a 64-bit prefix, system.reg keys are seen through the 32-bit view.
    const bool wow = prefix.win64 && parent.hive == kSystem;
    const size_t software = hive.Find(WineHive::kRoot, u"Software");
    // HKLM\Software opens Software\Wow6432Node, with create adding either level when it is
    // missing.
    if (wow && parent.key == WineHive::kRoot && folded == u"SOFTWARE") {
        const size_t real = findOrAdd(WineHive::kRoot, u"Software");
        key = real == WineHive::kNone ? real : findOrAdd(real, u"Wow6432Node");
    } else if (wow && IsNamed(hive, parent.key, u"WOW6432NODE") && hive.Parent(parent.key) == software &&
               (folded == u"CLASSES" || folded == u"WOW6432NODE")) {
        // Under Software\Wow6432Node, "Classes" is the shared Software\Classes, and "Wow6432Node"
        // names the same key again.
        key = folded == u"CLASSES" ? findOrAdd(software, u"Classes") : parent.key;
    } else {
        key = findOrAdd(parent.key, wide);
    }
    if (key == WineHive::kNone)
        return ERROR_FILE_NOT_FOUND;
    child = {parent.hive, key};
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::FindSubkey(KeyId parent, std::string_view name, KeyId& child) {
    Node node;
    if (Resolve(parent, node) != ERROR_SUCCESS)
        return ERROR_FILE_NOT_FOUND;
    Node found;
    if (const LONG result = Child(node, name, false, found); result != ERROR_SUCCESS)
        return result;
    child = IdOf(found);
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::AddSubkey(KeyId parent, std::string_view name, std::string_view,
                                  KeyId& child) {
    Node node;
    // Writes need a transaction begun for writing; otherwise, or when the parent does not resolve,
    // the call is refused. The class argument is not used.
    if (!writing || Resolve(parent, node) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    Node added;
    if (const LONG result = Child(node, name, true, added); result != ERROR_SUCCESS)
        return result;
    child = IdOf(added);
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::CheckKey(KeyId key) {
    Node node;
    return Resolve(key, node);
}

LONG WineRegistryStore::SubkeyAt(KeyId parent, DWORD index, SubkeyRecord& record) {
    // The whole listing is rebuilt for each index.
    std::vector<SubkeyRecord> records;
    if (const LONG listed = Subkeys(parent, records); listed != ERROR_SUCCESS)
        return listed;
    return RecordAt(records, index, record);
}

LONG WineRegistryStore::Subkeys(KeyId parent, std::vector<SubkeyRecord>& records) {
    Node node;
    if (Resolve(parent, node) != ERROR_SUCCESS)
        return parent == kUsers ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    const WineHive& hive = State().files[node.hive].hive;
    for (const size_t child : hive.Children(node.key)) {
        // Each as the program reaches it by name: HKLM's Software is its view.
        Node reached{node.hive, child};
        // If Child fails, reached keeps the plain child. The name, class and time always come from
        // the plain child.
        Child(node, AnsiFromUtf16(hive.Name(child)), false, reached);
        SubkeyRecord& record = records.emplace_back();
        record.id = IdOf(reached);
        record.name = AnsiFromUtf16(hive.Name(child));
        record.className = AnsiFromUtf16(hive.ClassName(child));
        record.writtenSeconds = hive.WrittenSeconds(child);
    }
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::GetValue(KeyId key, std::string_view name, ValueRecord& value) {
    Node node;
    if (Resolve(key, node) != ERROR_SUCCESS)
        return ERROR_FILE_NOT_FOUND;
    const WineHive& hive = State().files[node.hive].hive;
    const std::u16string folded = FoldedName(Utf16FromAnsi(name));
    // The first value whose folded name matches and that decodes is returned; matches in forms
    // that do not decode are skipped.
    for (const WineValue& stored : hive.Values(node.key)) {
        WineValueData data;
        if (FoldedName(stored.name) == folded && WineHive::Decode(stored, data)) {
            value = {AnsiFromUtf16(stored.name), data.type, std::move(data.data)};
            return ERROR_SUCCESS;
        }
    }
    // A 64-bit prefix made without Wine's 32-bit part lacks the 32-bit
    // view's folders; 32-bit programs are given the "(x86)" ones, as there.
    if (prefix.win64 && node.hive == kSystem &&
        (folded == u"PROGRAMFILESDIR" || folded == u"COMMONFILESDIR") &&
        FoldedPath(hive, node.key) == u"SOFTWARE\\WOW6432NODE\\MICROSOFT\\WINDOWS\\CURRENTVERSION") {
        // The native CurrentVersion is asked for "ProgramFilesDir (x86)", and the value is handed
        // back under the name the caller asked for. That path is not the Wow6432Node one, so the
        // recursive call never reaches this branch again.
        const size_t native = WalkFolded(hive, u"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION");
        if (native != WineHive::kNone && GetValue(IdOf({kSystem, native}), std::string(name) + " (x86)",
                                                   value) == ERROR_SUCCESS) {
            value.name = std::string(name);
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG WineRegistryStore::SetValues(KeyId key, const KesRegValue* values, DWORD count) {
    Node node;
    if (!writing || Resolve(key, node) != ERROR_SUCCESS)
        return ERROR_KEY_DELETED;
    HiveFile& file = State().files[node.hive];
    for (DWORD i = 0; i < count; ++i) {
        const KesRegValue& value = values[i];
        // A null name sets the default value, which is written "@=". Each value stamps the key.
        file.hive.SetValue(node.key, Utf16FromAnsi(value.name ? value.name : ""), value.type,
                           std::string_view(reinterpret_cast<const char*>(value.data), value.size));
    }
    // An empty batch leaves the file clean.
    file.dirty = file.dirty || count > 0;
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::ValueAt(KeyId key, DWORD index, ValueRecord& value) {
    std::vector<ValueRecord> values;
    if (const LONG listed = Values(key, values); listed != ERROR_SUCCESS)
        return listed;
    return RecordAt(values, index, value);
}

LONG WineRegistryStore::Values(KeyId key, std::vector<ValueRecord>& values) {
    Node node;
    if (Resolve(key, node) != ERROR_SUCCESS)
        return key == kUsers ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    for (const WineValue& stored : State().files[node.hive].hive.Values(node.key)) {
        WineValueData data;
        // A value in a form not read here is listed with no data.
        if (!WineHive::Decode(stored, data))
            data = {REG_NONE, {}};
        values.push_back({AnsiFromUtf16(stored.name), data.type, std::move(data.data)});
    }
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::DeleteValue(KeyId key, std::string_view name) {
    Node node;
    if (!writing || Resolve(key, node) != ERROR_SUCCESS)
        return ERROR_KEY_DELETED;
    HiveFile& file = State().files[node.hive];
    // A value that is not there gives ERROR_FILE_NOT_FOUND and leaves the file clean.
    if (!file.hive.DeleteValue(node.key, Utf16FromAnsi(name)))
        return ERROR_FILE_NOT_FOUND;
    file.dirty = true;
    return ERROR_SUCCESS;
}

LONG WineRegistryStore::DeleteKey(KeyId, KeyId key) {
    Node node;
    if (!writing || Resolve(key, node) != ERROR_SUCCESS)
        return ERROR_KEY_DELETED;
    // A hive's root cannot be deleted, and neither can a key that still has subkeys.
    if (node.key == WineHive::kRoot)
        return ERROR_ACCESS_DENIED;
    HiveFile& file = State().files[node.hive];
    if (file.hive.HasChildren(node.key))
        return ERROR_ACCESS_DENIED;
    // The removed key drops out of Text, but its entry stays in place, so other nodes keep their
    // indices. The first argument is not used.
    file.hive.Remove(node.key);
    file.dirty = true;
    return ERROR_SUCCESS;
}

}  // namespace kes::registry
