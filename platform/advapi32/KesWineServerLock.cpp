/*
 * Finds the lock file a wineserver holds for a prefix and takes a POSIX write lock on it. The path
 * is built from the prefix's device and inode below a base folder. The descriptor is opened once
 * per path and kept for the life of the process. Take polls a non-blocking lock with a growing
 * sleep and reports long waits to the thread's wait procedure when there is one. Release unlocks
 * but leaves the descriptor open.
 */
#include "KesWineServerLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "KesThreadWait.h"
#include "KesWindows.h"

namespace kes::registry {
namespace {

// The give-up time used when the thread has no wait procedure; when it has one, the procedure
// decides how long to wait.
constexpr int kWaitWithoutProcedureMs = 30000;

// Debian's Wine names the server's base folder in the prefix ("wine-XXXXXX"
// below /tmp); upstream's is /tmp/.wine-UID.
std::filesystem::path ServerBase(const std::filesystem::path& prefix) {
    // The file's first line is used only when it holds no '/' or '.', so it names a single folder
    // directly below /tmp. Otherwise, or when the file is missing, the folder is named from the
    // effective user id.
    std::ifstream named(prefix / "wineserver");
    std::string name;
    if (std::getline(named, name) && !name.empty() &&
        name.find_first_of("/.") == std::string::npos)
        return std::filesystem::path("/tmp") / name;
    return "/tmp/.wine-" + std::to_string(geteuid());
}

// One descriptor per lock file for the life of the process: POSIX locks go
// with the first close of any descriptor of the file.
int LockDescriptor(const std::filesystem::path& lockPath) {
    static std::mutex guard;
    static std::map<std::string, int> open;
    std::lock_guard lock(guard);
    // A path opened before returns the same descriptor. A failed open is not stored, so the caller
    // gets -1 and the next call tries again.
    if (const auto found = open.find(lockPath.native()); found != open.end())
        return found->second;
    // The folders as the server makes them: private to the user.
    mkdir(lockPath.parent_path().parent_path().c_str(), 0700);
    mkdir(lockPath.parent_path().c_str(), 0700);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        open.emplace(lockPath.native(), fd);
    return fd;
}

bool TryLock(int fd) {
    // l_start and l_len stay zero, which covers the whole file; F_SETLK returns at once instead of
    // waiting.
    struct flock request {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &request) == 0;
}

}  // namespace

std::filesystem::path WineServerLockPath(const std::filesystem::path& prefix) {
    struct stat status {};
    // A prefix that cannot be stat'ed yields an empty path, which Take reports as
    // ERROR_REGISTRY_IO_FAILED.
    if (stat(prefix.c_str(), &status) != 0)
        return {};
    // Two 64-bit numbers in hex need at most 32 digits, so the name fits in 64 bytes.
    char folder[64];
    std::snprintf(folder, sizeof folder, "server-%llx-%llx",
                  static_cast<unsigned long long>(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    return ServerBase(prefix) / folder / "lock";
}

LONG WineServerLock::Take(const std::filesystem::path& prefix) {
    const std::filesystem::path path = WineServerLockPath(prefix);
    fd = path.empty() ? -1 : LockDescriptor(path);
    if (fd < 0)
        return ERROR_REGISTRY_IO_FAILED;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    DWORD lastAsked = 0;
    for (int attempt = 0;; ++attempt) {
        if (TryLock(fd)) {
            held = true;
            kernel32::WaitEnded();
            return ERROR_SUCCESS;
        }
        // Either errno means another process holds the lock; any other errno is a failure and ends
        // the wait.
        if (errno != EAGAIN && errno != EACCES)
            return ERROR_REGISTRY_IO_FAILED;
        const auto waited = static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
        if (!kernel32::HasWaitProc()) {
            if (waited >= static_cast<DWORD>(kWaitWithoutProcedureMs))
                return ERROR_LOCK_VIOLATION;
        } else if (waited - lastAsked >= kernel32::kWaitSliceMs) {
            lastAsked = waited;
            if (!kernel32::WaitGoesOn("the registry", waited)) {
                kernel32::WaitEnded();
                return ERROR_LOCK_VIOLATION;
            }
        }
        // Sleeps 1, 2 and so on up to 10 ms, then 10 ms before every further try.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + attempt, 10)));
    }
}

void WineServerLock::Release() {
    // Does nothing unless Take succeeded; the result of the unlock is not checked.
    if (!held)
        return;
    struct flock request {};
    request.l_type = F_UNLCK;
    request.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &request);
    held = false;
}

}  // namespace kes::registry
