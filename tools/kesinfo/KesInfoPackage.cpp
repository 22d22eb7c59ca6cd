/*
 * Opens a file as a package. It first probes the file with open so a failure carries the host's
 * reason, then rejects folders and records the file size. Unless it is opened as a further disk,
 * it tries the trailer-marked region first; otherwise it uses the whole file. Last, it opens an
 * INST container over the chosen file. The destructor releases the container before closing the
 * file it reads through.
 */
#include "KesInfoPackage.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "KesEmbeddedFile.h"
#include "KesMachine.h"
#include "KesPackageFormat.h"
#include "KesWin32File.h"

std::string KesInfoLibraryPath(const std::filesystem::path& path) {
    // The path is made absolute and normalised, then converted to the Windows code page.
    return kes::machine::AnsiFromUtf8(std::filesystem::absolute(path).lexically_normal().string());
}

KesInfoPackage::KesInfoPackage(const std::filesystem::path& path, bool furtherDisk) {
    const KesString name(KesInfoLibraryPath(path).c_str());
    // The host's reason, when there is one, before the file library says less.
    const int probe = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0)
        throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(errno));
    close(probe);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw std::runtime_error("cannot read " + path.string() + ": it is a folder");
    iFileSize = std::filesystem::file_size(path, error);
    if (error)
        throw std::runtime_error("cannot read " + path.string() + ": " + error.message());
    // A trailer makes it a setup program or package file; without one it may
    // still be a further disk's plain container.
    auto embedded = std::make_unique<KesEmbeddedFile>(name);
    if (!furtherDisk && embedded->Open(KesOpenRead)) {
        bAppended = true;
        embedded->Seek(0, KesSeekEnd);
        // Seeking to the end of the embedded region gives its length.
        iRegionLength = static_cast<uint32_t>(embedded->Tell());
        pFile = std::move(embedded);
    } else {
        pFile = std::make_unique<KesWin32File>(name);
        if (!pFile->Open(KesOpenRead))
            throw std::runtime_error("cannot read " + path.string());
    }
    pContainer = std::make_unique<KesCompiledFile>(pFile.get(), 0, false, KesInstallPackageType);
    if (!pContainer->Open(false, false))
        throw std::runtime_error(path.string() + " is not an install package" +
                                 (bAppended ? "" : " (no trailer, no container)"));
}

KesInfoPackage::~KesInfoPackage() {
    // The container holds a raw pointer to pFile, so it must go before the file is closed.
    pContainer.reset();
    pFile->Close();
}
