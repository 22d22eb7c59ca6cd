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
#include "KesToolProgress.h"
#include "KesInfoReport.h"
#include "KesPackageFormat.h"
#include "KesToolVersion.h"

namespace {

const char kUsage[] =
    "usage: kesinfo [-q | -t | -x DIR [-f]] [--] PACKAGE\n"
    "       kesinfo --help | --version\n"
    "\n"
    "PACKAGE is a setup program with its package appended, a package file with\n"
    "its trailer, or a further disk's diskN.dat. Further disks are looked for\n"
    "beside PACKAGE and in the sibling folder diskN, as the setup does.\n"
    "  -q, --names        list the archive's entry names only, one a line\n"
    "  -t, --test         read every disk and entry and apply every rule the setup\n"
    "                     applies; exit 1 naming every fault\n"
    "  -x, --extract DIR  write the product's files into DIR without installing\n"
    "  -f, --force        let --extract replace files that exist\n"
    "  --                 ends the options\n"
    "Exit status: 0 sound, 1 faults found, 2 not a package or bad usage,\n"
    "3 output could not be written.\n";

constexpr int kExitFaults = 1;
constexpr int kExitUsage = 2;

// A fault in the command line, as opposed to one in the package.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Parsed { Run, Help, Version };

struct Options {
    std::string package, extract;
    bool test = false, names = false, force = false;
};

Parsed ParseArguments(int argc, char** argv, Options& options) {
    bool operandsOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (operandsOnly || argument.size() < 2 || argument[0] != '-') {
            if (!options.package.empty())
                throw UsageError("unexpected argument: " + argument);
            options.package = argument;
        } else if (argument == "--") {
            operandsOnly = true;
        } else if (argument == "--help" || argument == "-h") {
            return Parsed::Help;
        } else if (argument == "--version") {
            return Parsed::Version;
        } else if (argument == "--test" || argument == "-t") {
            options.test = true;
        } else if (argument == "--names" || argument == "-q") {
            options.names = true;
        } else if (argument == "--force" || argument == "-f") {
            options.force = true;
        } else if (argument == "--extract" || argument == "-x") {
            if (i + 1 >= argc)
                throw UsageError(argument + " needs a folder");
            options.extract = argv[++i];
        } else {
            throw UsageError("unknown option: " + argument);
        }
    }
    if (options.package.empty())
        throw UsageError("no package given");
    if (options.names + options.test + !options.extract.empty() > 1)
        throw UsageError("give one of --names, --test and --extract");
    if (options.force && options.extract.empty())
        throw UsageError("--force goes with --extract");
    return Parsed::Run;
}

void Append(std::vector<std::string>& faults, const std::vector<std::string>& more) {
    faults.insert(faults.end(), more.begin(), more.end());
}

int Inspect(const Options& options) {
    KesInfoPackage package(options.package);
    KesToolProgress progress;
    std::vector<std::string> faults;
    // The names listing prints nothing else on standard output.
    const bool full = !options.names;
    if (full) {
        std::printf("package: %s\n", options.package.c_str());
        KesInfoPrintContainer(stdout, package);
    }
    KesCompiledFile& container = package.Container();
    const bool hasDescription =
        container.GetEntryCount() > 1 && container.GetEntryOffset(1) != KesEmptySlot;
    if (!hasDescription && !package.IsAppended() && container.GetHeaderValue() > 1) {
        std::printf("further disk %u: inspect the first disk for the whole package\n",
                    container.GetHeaderValue());
        return 0;
    }
    std::optional<KesInfoDescription> description;
    try {
        description = KesInfoReadDescription(container);
        if (full)
            KesInfoPrintDescription(stdout, *description);
    } catch (const std::runtime_error& error) {
        faults.push_back(error.what());
    }
    if (description) {
        KesInfoData data =
            KesInfoJoinDisks(container, options.package, description->diskCount, progress);
        if (full)
            KesInfoPrintDisks(stdout, data);
        Append(faults, data.faults);
        try {
            KesInfoArchive archive(data.archive);
            if (full)
                KesInfoPrintArchive(stdout, archive, data.archive.size());
            else
                KesInfoPrintNames(stdout, archive);
            for (const KesInfoFile& file : description->files)
                if (!archive.Find(file.name))
                    faults.push_back(file.name + ": not in the archive");
            if (options.test)
                Append(faults, archive.Test(progress));
            if (!options.extract.empty() && faults.empty())
                Append(faults, KesInfoExtract(archive, *description, options.extract,
                                              options.force, progress, stdout));
        } catch (const std::runtime_error& error) {
            faults.push_back(error.what());
        }
    }
    for (const std::string& fault : faults)
        std::fprintf(full ? stdout : stderr, "fault: %s\n", fault.c_str());
    if (options.test)
        std::printf("test: %s\n", faults.empty() ? "sound" : "FAILED");
    return faults.empty() ? 0 : kExitFaults;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        switch (ParseArguments(argc, argv, options)) {
        case Parsed::Help:
            std::fputs(kUsage, stdout);
            return 0;
        case Parsed::Version:
            KesPrintVersion("kesinfo");
            return 0;
        case Parsed::Run:
            break;
        }
    } catch (const UsageError& error) {
        std::fprintf(stderr, "kesinfo: %s\nTry 'kesinfo --help'.\n", error.what());
        return kExitUsage;
    }
    try {
        return Inspect(options);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kesinfo: %s\n", error.what());
        return kExitUsage;
    }
}
