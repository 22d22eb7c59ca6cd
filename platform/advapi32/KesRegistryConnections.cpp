/*
 * Keeps idle SQLite connections in one process-wide pool, matched by the store's path, device and
 * inode, so a later call on the same file reuses one instead of opening it afresh. Take removes
 * and returns a matching connection and Keep appends one. Both first compare the owning process id
 * with the current one, which a fork handler renews in the child, and forget inherited connections
 * without closing them.
 */
#include "KesRegistryConnections.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "KesSqliteStatement.h"

namespace kes::registry {
namespace {

std::atomic<pid_t> gProcess{0};

void RenewProcess() {
    gProcess.store(getpid(), std::memory_order_relaxed);
}

// Few machines are open at once; tests that switch machines leave old
// connections behind, and these are closed first.
constexpr size_t kMaxIdle = 4;

struct Idle {
    StoreIdentity identity;
    sqlite3* connection;
};

class Pool {
public:
    ~Pool() {
        // A child process must leave its parent's connections alone.
        if (ThisProcess() == owner) {
            for (const Idle& idle : connections)
                CloseConnection(idle.connection);
        }
    }

    sqlite3* Take(const StoreIdentity& identity) {
        std::lock_guard guard(lock);
        Adopt();
        for (auto idle = connections.begin(); idle != connections.end(); ++idle) {
            if (idle->identity == identity) {
                sqlite3* connection = idle->connection;
                connections.erase(idle);
                return connection;
            }
        }
        return nullptr;
    }

    void Keep(const StoreIdentity& identity, sqlite3* connection) {
        std::lock_guard guard(lock);
        Adopt();
        connections.push_back({identity, connection});
        // Oldest out first: keeping a fifth connection closes the one that has waited longest.
        if (connections.size() > kMaxIdle) {
            CloseConnection(connections.front().connection);
            connections.pop_front();
        }
    }

private:
    // After fork() the inherited connections belong to the parent: they are
    // forgotten, not closed, as SQLite asks.
    void Adopt() {
        if (ThisProcess() != owner) {
            connections.clear();
            owner = ThisProcess();
        }
    }

    std::mutex lock;
    pid_t owner = ThisProcess();
    std::deque<Idle> connections;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

pid_t ThisProcess() {
    // Registered once, on first use; if registration fails, every call falls back to getpid so the
    // pool can still tell parent from child.
    static const bool registered = [] {
        RenewProcess();
        return pthread_atfork(nullptr, nullptr, RenewProcess) == 0;
    }();
    return registered ? gProcess.load(std::memory_order_relaxed) : getpid();
}

bool IdentifyStore(const std::string& path, StoreIdentity& identity) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    // Device and inode tell apart a file replaced under the same path, so a connection to the old
    // file is not handed out for the new one.
    identity = StoreIdentity{path, info.st_dev, info.st_ino};
    return true;
}

sqlite3* TakeIdleConnection(const StoreIdentity& identity) {
    return ThePool().Take(identity);
}

void KeepIdleConnection(const StoreIdentity& identity, sqlite3* connection) {
    ThePool().Keep(identity, connection);
}

}  // namespace kes::registry
