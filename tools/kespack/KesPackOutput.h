// The tool's output files: each written under a temporary name beside its
// place and put in place only when everything was written, and every
// temporary file removed on every way out, a signal included.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// A new temporary file in folder, removed when the object goes unless it
// was committed to its final name.
class KesPackTemporary {
public:
    explicit KesPackTemporary(const std::filesystem::path& folder);
    ~KesPackTemporary();
    KesPackTemporary(const KesPackTemporary&) = delete;
    KesPackTemporary& operator=(const KesPackTemporary&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::FILE* File() { return file; }
    // Writes count bytes; std::runtime_error naming the reason when it cannot.
    void Write(const void* bytes, size_t count);
    // Flushes and closes (durable: onto the disk itself); std::runtime_error
    // when the data did not all get there.
    void Close(bool durable = false);
    // Renames the closed file to target, replacing what is there.
    void Commit(const std::filesystem::path& target);

private:
    std::filesystem::path path;
    std::FILE* file = nullptr;
    bool committed = false;
};

// Removes the temporary files left when the process is ended by SIGINT,
// SIGTERM or SIGHUP, then ends it as the signal would.
void KesPackRemoveTemporariesOnSignals();

// Reads a whole small file (manifest, description, stub); std::runtime_error
// naming the reason when it cannot.
std::string KesPackReadFile(const std::filesystem::path& path);

// The reason of the last failed C library call, for messages.
std::string KesPackReason();
