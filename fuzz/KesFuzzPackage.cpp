// A setup program with its package appended, read the way the setup reads
// itself: the trailer, the container, the description and its file records,
// the data copied into a temporary archive, then each described file
// extracted from it in the described order into a folder of a scratch
// machine. Nothing may change outside that folder, and a file that fails
// leaves nothing there.
#include <memory>
#include <string>
#include <vector>

#include "KesCompiledFile.h"
#include "KesEmbeddedFile.h"
#include "KesFileException.h"
#include "KesFuzzFile.h"
#include "KesFuzzMachine.h"
#include "KesPackageFormat.h"
#include "KesSetupFile.h"
#include "KesSetupInfo.h"
#include "KesWin32File.h"

namespace {

constexpr uint32_t kMostFiles = 16;

void CloseEntries(KesCompiledFile& package) {
    try {
        while (package.CloseEntry()) {
        }
    } catch (const KesFileException&) {
    }
}

// The names of the described files, in stored order; empty when the
// description cannot be read.
std::vector<std::string> ReadDescription(KesCompiledFile& package) {
    std::vector<std::string> names;
    try {
        KesOpenPackageEntry(package, KesDescriptionEntry);
        KesSetupInfo info;
        info.Load(package);
        for (uint32_t i = 0; i < info.iFileCount && i < kMostFiles; ++i) {
            KesSetupFile file;
            file.Load(package);
            names.emplace_back(static_cast<const char*>(file.strName));
        }
    } catch (const KesFileException&) {
        names.clear();
    }
    CloseEntries(package);
    return names;
}

// Copies the package's part of the data into the temporary archive.
bool CopyData(KesCompiledFile& package) {
    KesWin32File archive{KesString(KesFuzzMachine::kArchive)};
    if (!archive.Open(KesOpenWrite | KesOpenCreate))
        return false;
    bool whole = true;
    try {
        KesOpenPackageEntry(package, KesDataEntry);
        std::vector<char> buffer(65536);
        uint32_t count = 0;
        for (package.Read(buffer.data(), 65536, count); count != 0;
             package.Read(buffer.data(), 65536, count)) {
            uint32_t written = 0;
            if (!archive.Write(buffer.data(), count, written) || written != count) {
                whole = false;
                break;
            }
        }
    } catch (const KesFileException&) {
        whole = false;
    }
    CloseEntries(package);
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const KesFuzzMachine machine;
    KesEmbeddedFile file{KesString(KesFuzzWrite(data, size).c_str())};
    if (!file.Open(KesOpenRead))
        return 0;
    KesCompiledFile package(&file, 0, false, KesInstallPackageType);
    if (!package.Open(false, false))
        return 0;
    const std::vector<std::string> names = ReadDescription(package);
    const bool copied = !names.empty() && CopyData(package);
    package.Close();
    if (!copied)
        return 0;

    machine.ExtractEach(KesFuzzMachine::kArchive, names, false);
    return 0;
}
