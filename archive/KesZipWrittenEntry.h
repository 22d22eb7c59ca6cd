// The file of one entry from its creation until it takes its name: an
// unnamed file where the host can make one, else a claimed temporary file
// beside the target. Whatever fails or is dropped before Land leaves nothing.
#pragma once

#include <cstdint>
#include <string>

#include "KesWindows.h"

class KesZipWrittenEntry {
public:
    KesZipWrittenEntry() = default;
    // For the file target in folder (either may be relative to the current
    // directory, which must then stay until Land), with the entry's attributes
    // and size.
    KesZipWrittenEntry(std::string folder, std::string target, DWORD attributes, int64_t size);
    ~KesZipWrittenEntry();
    KesZipWrittenEntry(KesZipWrittenEntry&& other) noexcept;
    KesZipWrittenEntry& operator=(KesZipWrittenEntry&& other) noexcept;
    KesZipWrittenEntry(const KesZipWrittenEntry&) = delete;
    KesZipWrittenEntry& operator=(const KesZipWrittenEntry&) = delete;

    // Makes the new, empty file, open for writing; a KesZipStatus.
    int32_t Create();
    HANDLE Handle() const { return file; }
    int64_t Size() const { return size; }
    // Puts the whole file under its target name, replacing a file there; a
    // KesZipStatus. With no file (a folder entry, or landed already) KesZipOk.
    int32_t Land();

private:
    // Names the unnamed file as the target, or a claimed temporary name when
    // a file is there; a KesZipStatus.
    int32_t NameUnnamed();
    void Discard();

    std::string folder;
    std::string target;
    std::string temporary;  // the name the file has until it lands, if any
    DWORD attributes = 0;
    int64_t size = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE claim = INVALID_HANDLE_VALUE;  // on the temporary file
    bool unnamed = false;
};
