#include "KesSqliteJoinedWrites.h"

#include <sqlite3.h>

#include <cstring>
#include <new>
#include <vector>

namespace kes::registry {
namespace {

constexpr const char* kName = "kes-joined-writes";
// The log starts with a 32-byte header; each frame is a 24-byte header and
// then its page. A frame header's bytes 4 to 7 hold the database's size after
// the commit in a transaction's last frame, zero in the others.
constexpr int kLogHeader = 32;
constexpr int kFrameHeader = 24;
// Frames of one commit are held together up to this much, then written.
constexpr size_t kHeldMax = 64 * 1024;

struct JoinedFile {
    sqlite3_file base;   // our methods
    sqlite3_file* real;  // the default VFS's file, in the same allocation after this
    bool log = false;    // a write-ahead log: its writes are held and joined
    sqlite3_int64 heldOffset = 0;
    std::vector<unsigned char> held;
    bool moreFrames = false;  // the last frame header held was not its commit's last
};

constexpr size_t kRealOffset = (sizeof(JoinedFile) + 7) & ~size_t{7};

sqlite3_vfs* Real(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}
JoinedFile& Joined(sqlite3_file* file) {
    return *reinterpret_cast<JoinedFile*>(file);
}
sqlite3_file* RealFile(sqlite3_file* file) {
    return Joined(file).real;
}
const sqlite3_io_methods& RealMethods(sqlite3_file* file) {
    return *RealFile(file)->pMethods;
}

// Writes what is held back; every call but the next write in order comes here first.
int Flush(sqlite3_file* file) {
    JoinedFile& joined = Joined(file);
    if (joined.held.empty())
        return SQLITE_OK;
    const int written = RealMethods(file).xWrite(
        joined.real, joined.held.data(), static_cast<int>(joined.held.size()), joined.heldOffset);
    joined.held.clear();
    joined.moreFrames = false;
    return written;
}

int Close(sqlite3_file* file) {
    const int flushed = Flush(file);
    const int closed = RealMethods(file).xClose(RealFile(file));
    Joined(file).~JoinedFile();
    return flushed != SQLITE_OK ? flushed : closed;
}

// In the log, a header waits for its page, and a frame that is not its
// commit's last waits for the next frame: a commit of two frames is one host
// write. The last frame of a commit is written at once, before SQLite makes
// the commit visible to other connections.
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    JoinedFile& joined = Joined(file);
    if (!joined.log)
        return RealMethods(file).xWrite(joined.real, data, amount, offset);
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (!joined.held.empty() &&
        offset != joined.heldOffset + static_cast<sqlite3_int64>(joined.held.size())) {
        if (const int flushed = Flush(file); flushed != SQLITE_OK)
            return flushed;
    }
    if (joined.held.empty())
        joined.heldOffset = offset;
    try {
        joined.held.insert(joined.held.end(), bytes, bytes + amount);
    } catch (const std::bad_alloc&) {
        // No exception may cross SQLite: without room to hold, write as SQLite asked.
        if (const int flushed = Flush(file); flushed != SQLITE_OK)
            return flushed;
        return RealMethods(file).xWrite(joined.real, data, amount, offset);
    }
    if (amount == kLogHeader && offset == 0)
        return SQLITE_OK;
    if (amount == kFrameHeader && offset >= kLogHeader) {
        joined.moreFrames = (bytes[4] | bytes[5] | bytes[6] | bytes[7]) == 0;
        return SQLITE_OK;
    }
    const bool hold = joined.moreFrames && joined.held.size() < kHeldMax;
    joined.moreFrames = false;
    return hold ? SQLITE_OK : Flush(file);
}

// Writes what is held back, then hands the call to the real file.
template <auto Method, typename... Arguments>
int FlushedThen(sqlite3_file* file, Arguments... arguments) {
    if (const int flushed = Flush(file); flushed != SQLITE_OK)
        return flushed;
    return (RealMethods(file).*Method)(RealFile(file), arguments...);
}

// Hands the call to the real file; nothing held back matters to it.
template <auto Method, typename... Arguments>
auto Forwarded(sqlite3_file* file, Arguments... arguments) {
    return (RealMethods(file).*Method)(RealFile(file), arguments...);
}

void ShmBarrier(sqlite3_file* file) {
    Flush(file);
    RealMethods(file).xShmBarrier(RealFile(file));
}

using M = sqlite3_io_methods;
constexpr M MethodsOfVersion(int version) {
    return {version,
            Close,
            FlushedThen<&M::xRead>,
            Write,
            FlushedThen<&M::xTruncate>,
            FlushedThen<&M::xSync>,
            FlushedThen<&M::xFileSize>,
            FlushedThen<&M::xLock>,
            FlushedThen<&M::xUnlock>,
            FlushedThen<&M::xCheckReservedLock>,
            FlushedThen<&M::xFileControl>,
            Forwarded<&M::xSectorSize>,
            Forwarded<&M::xDeviceCharacteristics>,
            FlushedThen<&M::xShmMap>,
            FlushedThen<&M::xShmLock>,
            ShmBarrier,
            FlushedThen<&M::xShmUnmap>,
            FlushedThen<&M::xFetch>,
            Forwarded<&M::xUnfetch>};
}

// Our methods in each version a file of the default VFS may have, so that
// SQLite asks ours for no more than the real file can do.
constexpr M kMethods[] = {MethodsOfVersion(1), MethodsOfVersion(2), MethodsOfVersion(3)};

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* joined = new (file) JoinedFile;
    joined->base.pMethods = nullptr;
    joined->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
    joined->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int opened = Real(vfs)->xOpen(Real(vfs), name, joined->real, flags, outFlags);
    const int version = joined->real->pMethods ? joined->real->pMethods->iVersion : 0;
    const sqlite3_io_methods* methods =
        version >= 1 && version <= 3 ? &kMethods[version - 1] : nullptr;
    if (!methods) {
        if (joined->real->pMethods)
            joined->real->pMethods->xClose(joined->real);
        joined->~JoinedFile();
        file->pMethods = nullptr;
        return opened != SQLITE_OK ? opened : SQLITE_CANTOPEN;
    }
    joined->base.pMethods = methods;
    return opened;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    return Real(vfs)->xDelete(Real(vfs), name, syncDirectory);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return Real(vfs)->xAccess(Real(vfs), name, flags, result);
}

int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return Real(vfs)->xFullPathname(Real(vfs), name, size, out);
}

void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return Real(vfs)->xDlOpen(Real(vfs), name);
}

void DlError(sqlite3_vfs* vfs, int size, char* message) {
    Real(vfs)->xDlError(Real(vfs), size, message);
}

void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return Real(vfs)->xDlSym(Real(vfs), library, symbol);
}

void DlClose(sqlite3_vfs* vfs, void* library) {
    Real(vfs)->xDlClose(Real(vfs), library);
}

int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return Real(vfs)->xRandomness(Real(vfs), size, out);
}

int Sleep(sqlite3_vfs* vfs, int microseconds) {
    return Real(vfs)->xSleep(Real(vfs), microseconds);
}

int CurrentTime(sqlite3_vfs* vfs, double* now) {
    return Real(vfs)->xCurrentTime(Real(vfs), now);
}

int GetLastError(sqlite3_vfs* vfs, int size, char* message) {
    return Real(vfs)->xGetLastError ? Real(vfs)->xGetLastError(Real(vfs), size, message) : 0;
}

int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return Real(vfs)->xCurrentTimeInt64(Real(vfs), now);
}

}  // namespace

const char* JoinedWritesVfs() {
    static const char* const name = []() -> const char* {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (!real || real->iVersion < 2 || !real->xCurrentTimeInt64)
            return nullptr;
        static sqlite3_vfs vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(kRealOffset) + real->szOsFile;
        vfs.mxPathname = real->mxPathname;
        vfs.zName = kName;
        vfs.pAppData = real;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kName : nullptr;
    }();
    return name;
}

}  // namespace kes::registry
