// Mutexes. A named mutex is shared by every process of the machine: a lock
// file of its own in the machine's state folder, held with flock() while a
// thread of this process owns the mutex. The host drops the lock of a process
// that ends, however it ends; a byte in the file tells the next owner that
// the last one never released it (WAIT_ABANDONED).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "KesHandleTable.h"
#include "KesKernel32.h"
#include "KesMachine.h"
#include "KesThreadWait.h"

using namespace kes::kernel32;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kOwned = '1';
constexpr char kFree = '0';

// One mutex as this process sees it; every handle of the process to the same
// name shares it, so that ownership is per thread as the system has it.
struct MutexState {
    ~MutexState() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }

    std::string name;
    int descriptor = -1;  // the lock file; -1 for a mutex without a name
    // A child made by fork() inherits the parent's table but is a process of
    // its own: it opens the name afresh.
    pid_t process = getpid();

    std::mutex lock;
    std::condition_variable freed;
    DWORD owner = 0;  // the owning thread, or the one taking the lock file
    DWORD count = 0;  // recursion depth of the owner
};

class MutexObject final : public KernelObject {
public:
    explicit MutexObject(std::shared_ptr<MutexState> mutexState) : state(std::move(mutexState)) {}
    const std::shared_ptr<MutexState> state;
};

std::mutex gNamesLock;
std::map<std::string, std::weak_ptr<MutexState>> gNamed;

// Names longer than this are named by a hash of their bytes: a host file
// name holds 255 bytes at most.
constexpr size_t kLongestHexName = 100;

std::filesystem::path LockFileOf(const std::string& name) {
    // Names may hold any character: the file is named by their bytes in hex.
    std::string file = "mutex-";
    char hex[17];
    if (name.size() > kLongestHexName) {
        // FNV-1a over 64 bits, with the length: two names that share a file
        // only ever wait for each other.
        uint64_t hash = 0xcbf29ce484222325u;
        for (const unsigned char c : name)
            hash = (hash ^ c) * 0x100000001b3u;
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
        return kes::machine::StateDir() /
               (file + "long-" + std::to_string(name.size()) + "-" + hex);
    }
    for (const unsigned char c : name) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        file += hex;
    }
    return kes::machine::StateDir() / file;
}

std::shared_ptr<MutexState> OpenNamed(const std::string& name, bool& existed, DWORD& error) {
    const std::lock_guard guard(gNamesLock);
    if (auto known = gNamed[name].lock(); known && known->process == getpid()) {
        existed = true;
        return known;
    }
    existed = false;
    const std::filesystem::path file = LockFileOf(name);
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const int descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (descriptor < 0) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    auto state = std::make_shared<MutexState>();
    state->name = name;
    state->descriptor = descriptor;
    gNamed[name] = state;
    return state;
}

// Takes the lock file within the time left; WAIT_OBJECT_0, WAIT_ABANDONED or WAIT_TIMEOUT.
DWORD TakeLockFile(const MutexState& state, DWORD milliseconds) {
    const auto start = Clock::now();
    auto pause = std::chrono::milliseconds(1);
    DWORD lastAsked = 0;
    // Nobody to ask and no time limit: the host wakes this process when its turn comes.
    const int blocking = milliseconds == INFINITE && !HasWaitProc() ? 0 : LOCK_NB;
    for (;;) {
        if (flock(state.descriptor, LOCK_EX | blocking) == 0) {
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return WAIT_FAILED;
        }
        const auto waited = static_cast<DWORD>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (milliseconds != INFINITE && waited >= milliseconds) {
            WaitEnded();
            return WAIT_TIMEOUT;
        }
        // A short wait is not worth telling anybody about.
        if (waited - lastAsked >= kWaitSliceMs) {
            lastAsked = waited;
            if (!WaitGoesOn(state.name.c_str(), waited)) {
                WaitEnded();
                return WAIT_TIMEOUT;
            }
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
    WaitEnded();
    char mark = kFree;
    const bool abandoned = pread(state.descriptor, &mark, 1, 0) == 1 && mark == kOwned;
    const char owned = kOwned;
    if (pwrite(state.descriptor, &owned, 1, 0) != 1) {
        flock(state.descriptor, LOCK_UN);
        return WAIT_FAILED;
    }
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

DWORD WaitForMutex(MutexState& state, DWORD milliseconds) {
    const DWORD me = GetCurrentThreadId();
    std::unique_lock guard(state.lock);
    if (state.owner == me) {
        if (state.count == 0xFFFFFFFFu) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        ++state.count;
        return WAIT_OBJECT_0;
    }
    const auto isFree = [&state] {
        return state.owner == 0;
    };
    if (milliseconds == INFINITE) {
        state.freed.wait(guard, isFree);
    } else if (!state.freed.wait_for(guard, std::chrono::milliseconds(milliseconds), isFree)) {
        return WAIT_TIMEOUT;
    }
    state.owner = me;
    if (state.descriptor < 0) {
        state.count = 1;
        return WAIT_OBJECT_0;
    }
    // Other threads of this process now wait for this one, not for the file.
    guard.unlock();
    const DWORD result = TakeLockFile(state, milliseconds);
    guard.lock();
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        state.count = 1;
    } else {
        state.owner = 0;
        state.freed.notify_one();
        if (result == WAIT_FAILED) {
            SetLastError(ERROR_ACCESS_DENIED);
        }
    }
    return result;
}

}  // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES /*securityAttributes*/, BOOL initialOwner, LPCSTR name) {
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (name == nullptr || *name == '\0') {
        state = std::make_shared<MutexState>();
    } else {
        if (std::char_traits<char>::length(name) >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return nullptr;
        }
        DWORD error = ERROR_SUCCESS;
        state = OpenNamed(name, existed, error);
        if (!state) {
            SetLastError(error);
            return nullptr;
        }
    }
    const HANDLE handle = AddHandle(std::make_shared<MutexObject>(state));
    // Only a new mutex starts out owned by its creator.
    if (initialOwner && !existed) {
        WaitForMutex(*state, INFINITE);
    }
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    const auto object = FindHandleOf<MutexObject>(mutex);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MutexState& state = *object->state;
    const std::lock_guard guard(state.lock);
    if (state.owner != GetCurrentThreadId() || state.count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--state.count > 0) {
        return TRUE;
    }
    if (state.descriptor >= 0) {
        const char free = kFree;
        // Should the mark stay, the next owner is told of an abandoned mutex: no harm done.
        if (pwrite(state.descriptor, &free, 1, 0) != 1) {
            SetLastError(ERROR_SUCCESS);
        }
        flock(state.descriptor, LOCK_UN);
    }
    state.owner = 0;
    state.freed.notify_one();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const auto object = FindHandleOf<MutexObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return WaitForMutex(*object->state, milliseconds);
}
