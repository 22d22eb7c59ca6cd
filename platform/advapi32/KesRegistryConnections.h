// Connections to registry stores kept open between calls: opening a store
// afresh for every call costs a log file and a checkpoint each time. A
// connection is reused only by the process that opened it (never across
// fork()) and only while its path still names the same file.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <string>

namespace kes::registry {

struct StoreIdentity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const StoreIdentity&) const = default;
};

// getpid(), kept: a child process renews it right after fork().
pid_t ThisProcess();

// The identity of the file at path now; false when there is none.
bool IdentifyStore(const std::string& path, StoreIdentity& identity);

// An idle connection to that very file, or null.
sqlite3* TakeIdleConnection(const StoreIdentity& identity);

// Keeps a connection that is outside any transaction for a later call.
void KeepIdleConnection(const StoreIdentity& identity, sqlite3* connection);

}  // namespace kes::registry
