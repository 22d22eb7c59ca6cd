/*
 * Learns what kesinstall needs about a setup program or package before running it. IsExecutable
 * first checks the file's problems and its ELF signature; then the file is opened as an embedded
 * file and a compiled container of the install-package type. The setup description read from it
 * gives the product name, the animation flag, the disk count and the longest name going to the
 * chosen destination.
 */
#include "KesInstallPackage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "KesCompiledFile.h"
#include "KesEmbeddedFile.h"
#include "KesMachine.h"
#include "KesPackageFormat.h"
#include "KesSetupDescription.h"

namespace {

// An executable starts with the four ELF signature bytes; a shorter file is not one, and only a
// file that cannot be read sets error.
bool IsExecutable(const std::filesystem::path& path, std::string& error) {
    error = kes::machine::GivenFileProblem(path);
    if (!error.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    char magic[4] = {};
    in.read(magic, sizeof magic);
    return in.gcount() == 4 && std::memcmp(magic,
                                           "\x7f"
                                           "ELF",
                                           4) == 0;
}

}  // namespace

bool KesReadInstallPackage(const std::filesystem::path& path, KesInstallPackage& package,
                           std::string& error) {
    package.program = IsExecutable(path, error);
    if (!error.empty())
        return false;
    // The path is converted from UTF-8 to the ANSI encoding before it is opened.
    const KesString name(kes::machine::AnsiFromUtf8(path.string()).c_str());
    KesEmbeddedFile file(name);
    const std::string invalid = path.string() + " is not a valid install package";
    // A failure of either the file or the container gives the same "not a valid install package"
    // text.
    if (!file.Open(KesOpenRead)) {
        error = invalid;
        return false;
    }
    KesCompiledFile container(&file, 0, false, KesInstallPackageType);
    if (!container.Open(false, false)) {
        error = invalid;
        return false;
    }
    KesSetupDescription description;
    // Only a whole description is accepted; a partly read one fails like an unreadable one.
    if (KesReadSetupDescription(container, description) != KesDescriptionRead::Whole) {
        error = path.string() + ": its setup description cannot be read";
        return false;
    }
    package.productName = static_cast<const char*>(description.info.strProductName);
    package.animation = description.IsAnimation();
    package.diskCount = description.info.iDiskCount;
    // Only files bound for the chosen destination count: names of 8 and 15 characters give 15, and
    // with none the value stays 0.
    for (const KesSetupFile& record : description.files)
        if (record.iDestination == KesDestChosen)
            package.longestChosenName =
                std::max<size_t>(package.longestChosenName, record.strName.GetLength());
    return true;
}
