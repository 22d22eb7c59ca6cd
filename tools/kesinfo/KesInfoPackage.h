// A package opened for inspection: a setup program or package file with its
// trailer, or a plain container such as a further disk's file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "KesCompiledFile.h"
#include "KesFile.h"

class KesInfoPackage {
public:
    // std::runtime_error when path holds no install package container. A
    // further disk is opened as the setup opens it: as a plain container,
    // whatever its last bytes are.
    explicit KesInfoPackage(const std::filesystem::path& path, bool furtherDisk = false);
    ~KesInfoPackage();

    KesCompiledFile& Container() { return *pContainer; }
    bool IsAppended() const { return bAppended; }
    uint32_t RegionLength() const { return iRegionLength; }
    uint64_t FileSize() const { return iFileSize; }

private:
    std::unique_ptr<KesFile> pFile;
    std::unique_ptr<KesCompiledFile> pContainer;
    bool bAppended = false;
    uint32_t iRegionLength = 0;
    uint64_t iFileSize = 0;
};

// The path as the file library takes it: an absolute host path in the
// Windows code page.
std::string KesInfoLibraryPath(const std::filesystem::path& path);
