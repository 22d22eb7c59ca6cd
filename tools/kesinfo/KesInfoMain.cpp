// kesinfo: shows what an install package holds, checks it (--test) or writes
// its product's files into a folder (--extract).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KesInfoArchive.h"
#include "KesInfoDescription.h"
#include "KesInfoDisks.h"
#include "KesInfoExtract.h"
#include "KesInfoPackage.h"
#include "KesInfoProgress.h"
#include "KesInfoReport.h"
#include "KesPackageFormat.h"

namespace {

const char kUsage[] =
    "usage: kesinfo [--test | --extract DIR] PACKAGE\n"
    "\n"
    "PACKAGE is a setup program with its package appended, a package file with\n"
    "its trailer, or a further disk's diskN.dat. Further disks are looked for\n"
    "beside PACKAGE and in the sibling folder diskN, as the setup does.\n"
    "  --test         read every disk and every archive entry, check each CRC-32;\n"
    "                 exit 1 naming every fault\n"
    "  --extract DIR  write the product's files into DIR without installing\n"
    "Exit status: 0 sound, 1 faults found, 2 not a package or bad usage.\n";

struct Options {
    std::string package, extract;
    bool test = false;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h")
            return false;
        if (argument == "--test") {
            options.test = true;
        } else if (argument == "--extract") {
            if (i + 1 >= argc)
                throw std::runtime_error("--extract needs a folder");
            options.extract = argv[++i];
        } else if (!argument.empty() && argument[0] != '-' && options.package.empty()) {
            options.package = argument;
        } else {
            throw std::runtime_error("unexpected argument: " + argument);
        }
    }
    if (options.package.empty())
        throw std::runtime_error("no package given");
    return true;
}

void Append(std::vector<std::string>& faults, const std::vector<std::string>& more) {
    faults.insert(faults.end(), more.begin(), more.end());
}

int Inspect(const Options& options) {
    KesInfoPackage package(options.package);
    KesInfoProgress progress;
    std::vector<std::string> faults;
    std::printf("package: %s\n", options.package.c_str());
    KesInfoPrintContainer(stdout, package);
    KesCompiledFile& container = package.Container();
    const bool hasDescription =
        container.GetEntryCount() > 1 && container.GetEntryOffset(1) != KesEmptySlot;
    if (!hasDescription && !package.IsAppended() && container.GetHeaderValue() > 1) {
        std::printf("further disk %u: inspect the first disk for the whole package\n",
                    container.GetHeaderValue());
        return 0;
    }
    std::optional<KesSetupDescription> description;
    try {
        description = KesInfoReadDescription(container);
        KesInfoPrintDescription(stdout, *description);
    } catch (const std::runtime_error& error) {
        faults.push_back(error.what());
    }
    if (description) {
        KesInfoData data =
            KesInfoJoinDisks(container, options.package, description->info.iDiskCount, progress);
        KesInfoPrintDisks(stdout, data);
        Append(faults, data.faults);
        try {
            KesInfoArchive archive(data.archive);
            KesInfoPrintArchive(stdout, archive, data.archive.size());
            for (const KesSetupFile& file : description->files)
                if (!archive.Find(static_cast<const char*>(file.strName)))
                    faults.push_back(std::string(file.strName) + ": not in the archive");
            if (options.test)
                Append(faults, archive.Test(progress));
            if (!options.extract.empty() && faults.empty())
                Append(faults,
                       KesInfoExtract(archive, *description, options.extract, progress, stdout));
        } catch (const std::runtime_error& error) {
            faults.push_back(error.what());
        }
    }
    for (const std::string& fault : faults)
        std::printf("fault: %s\n", fault.c_str());
    if (options.test)
        std::printf("test: %s\n", faults.empty() ? "sound" : "FAILED");
    return faults.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        if (!ParseArguments(argc, argv, options)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        return Inspect(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kesinfo: %s\n", error.what());
        if (options.package.empty())
            std::fputs(kUsage, stderr);
        return 2;
    }
}
