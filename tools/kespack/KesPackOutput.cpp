/*
 * Writes output through temporary files made beside their targets. KesPackTemporary creates one
 * with mkostemp and writes to it; Commit renames it into place, and otherwise the destructor
 * unlinks it. Each live temporary's path is also kept in a fixed global table guarded by a mutex.
 * Once KesPackRemoveTemporariesOnSignals has installed RemoveAndRaise as a signal handler, the
 * handler reads that table, so an interrupted run unlinks its temporaries.
 */
#include "KesPackOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace {

// The temporary files alive now, as plain strings a signal handler can
// unlink; a fixed table, so that the handler never meets a vector growing,
// with room for the archive and every disk the format allows. A slot's
// string is made before the slot is marked in use and freed after it is not.
constexpr size_t kMaxTemporaries = 1 + 999;
const char* gTemporaries[kMaxTemporaries];
volatile sig_atomic_t gInUse[kMaxTemporaries];
std::mutex gTableMutex;

size_t Register(const std::string& path) {
    std::lock_guard lock(gTableMutex);
    for (size_t i = 0; i < kMaxTemporaries; ++i) {
        if (!gInUse[i]) {
            // The copy is complete before the in-use flag is set, so the handler never meets a
            // half-written path.
            char* copy = new char[path.size() + 1];
            std::memcpy(copy, path.c_str(), path.size() + 1);
            gTemporaries[i] = copy;
            gInUse[i] = 1;
            return i;
        }
    }
    // kMaxTemporaries as a slot means the table is full, and Unregister ignores it.
    return kMaxTemporaries;
}

void Unregister(size_t slot) {
    if (slot >= kMaxTemporaries)
        return;
    std::lock_guard lock(gTableMutex);
    // The flag goes down before the string is freed, the reverse of the order in Register.
    gInUse[slot] = 0;
    delete[] gTemporaries[slot];
    gTemporaries[slot] = nullptr;
}

void RemoveAndRaise(int signal) {
    for (size_t i = 0; i < kMaxTemporaries; ++i)
        if (gInUse[i])
            unlink(gTemporaries[i]);
    // Restoring the default action and raising the signal again ends the process with the signal's
    // own status, rather than returning into the interrupted code.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// What a file made with open() would get: mkstemp makes it private to us.
mode_t NewFileMode() {
    // umask can only be read by setting it, so it is set to 0 and put straight back; with a mask
    // of 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

size_t SlotOf(const std::filesystem::path& path) {
    std::lock_guard lock(gTableMutex);
    for (size_t i = 0; i < kMaxTemporaries; ++i)
        if (gInUse[i] && path.native() == gTemporaries[i])
            return i;
    return kMaxTemporaries;
}

}  // namespace

std::string KesPackReason() {
    return std::strerror(errno);
}

KesPackTemporary::KesPackTemporary(const std::filesystem::path& folder) {
    std::string name = (folder / ".kespack-XXXXXX").string();
    // mkostemp fills in the XXXXXX of name in place and opens the file close-on-exec.
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("cannot write in " + folder.string() + ": " + KesPackReason());
    path = name;
    fchmod(descriptor, NewFileMode());
    if (Register(name) == kMaxTemporaries) {
        close(descriptor);
        unlink(name.c_str());
        throw std::runtime_error("too many temporary files at once");
    }
    file = fdopen(descriptor, "w+b");
    if (!file) {
        const std::string reason = KesPackReason();
        close(descriptor);
        unlink(name.c_str());
        Unregister(SlotOf(path));
        throw std::runtime_error("cannot write " + name + ": " + reason);
    }
}

KesPackTemporary::~KesPackTemporary() {
    if (file)
        std::fclose(file);
    if (!committed)
        unlink(path.c_str());
    Unregister(SlotOf(path));
}

void KesPackTemporary::Write(const void* bytes, size_t count) {
    if (count > 0 && std::fwrite(bytes, 1, count, file) != count)
        throw std::runtime_error("cannot write " + path.string() + ": " + KesPackReason());
}

void KesPackTemporary::Close(bool durable) {
    if (!file)
        return;
    const bool flushed = std::fflush(file) == 0 && (!durable || fsync(fileno(file)) == 0);
    // errno is taken before fclose, which may change it; when only fclose failed, its own errno is
    // read afterwards.
    const std::string reason = flushed ? "" : KesPackReason();
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!flushed || !closed)
        throw std::runtime_error("cannot write " + path.string() + ": " +
                                 (flushed ? KesPackReason() : reason));
}

void KesPackTemporary::Commit(const std::filesystem::path& target) {
    Close(true);
    if (std::rename(path.c_str(), target.c_str()) != 0)
        throw std::runtime_error("cannot write " + target.string() + ": " + KesPackReason());
    // committed is set only after the rename succeeds, so after a failed Commit the destructor
    // still unlinks the temporary.
    committed = true;
}

void KesPackRemoveTemporariesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, RemoveAndRaise);
}

std::string KesPackReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string() + ": " + KesPackReason());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw std::runtime_error("cannot read " + path.string() + ": " + KesPackReason());
    return bytes;
}
