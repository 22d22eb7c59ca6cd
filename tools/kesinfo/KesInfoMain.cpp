// kesinfo: shows what an install package holds, checks it (--test) or writes
// its product's files into a folder (--extract).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KesDescriptionRules.h"
#include "KesInfoDescription.h"
#include "KesInfoDisks.h"
#include "KesInfoExtract.h"
#include "KesInfoPackage.h"
#include "KesInfoReport.h"
#include "KesInfoSetupReader.h"
#include "KesMachine.h"
#include "KesPackageFormat.h"
#include "KesToolArguments.h"
#include "KesToolProgress.h"
#include "KesZipListing.h"

namespace {

// Exit statuses 0 to 3 listed here match kExitFaults, kExitUsage and kExitOutput below.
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

struct Options {
    std::string package, extract;
    bool test = false, names = false, force = false;
};

// Walk calls the first lambda for each operand and the second for each option. Any request other
// than Run is returned before the checks below, so those checks apply only to a real run.
KesToolRequest ParseArguments(int argc, char** argv, Options& options) {
    KesToolArguments arguments(argc, argv);
    const KesToolRequest request = arguments.Walk(
        [&](const std::string& operand) {
            // Only one package may be given; a second operand is a usage error.
            if (!options.package.empty())
                throw KesUsageError("unexpected argument: " + operand);
            options.package = operand;
        },
        [&](const std::string& option) {
            if (option == "--test" || option == "-t")
                options.test = true;
            else if (option == "--names" || option == "-q")
                options.names = true;
            else if (option == "--force" || option == "-f")
                options.force = true;
            else if (option == "--extract" || option == "-x")
                options.extract = arguments.Value(option, "a folder");
            else
                throw KesUsageError("unknown option: " + option);
        });
    if (request != KesToolRequest::Run)
        return request;
    if (options.package.empty())
        throw KesUsageError("no package given");
    // The bools add as integers: -q together with -x DIR sums to 2 and is refused.
    if (options.names + options.test + !options.extract.empty() > 1)
        throw KesUsageError("give one of --names, --test and --extract");
    if (options.force && options.extract.empty())
        throw KesUsageError("--force goes with --extract");
    return request;
}

constexpr int kExitOutput = 3;

void Append(std::vector<std::string>& faults, const std::vector<std::string>& more) {
    faults.insert(faults.end(), more.begin(), more.end());
}

// The count is checked first so GetEntryOffset is only asked about a slot that exists; an existing
// slot marked KesEmptySlot still counts as absent.
bool HasEntry(KesCompiledFile& container, uint32_t index) {
    return container.GetEntryCount() > index && container.GetEntryOffset(index) != KesEmptySlot;
}

// A plain container without a description: one disk's share of an archive,
// checked as the setup copies it.
void InspectFurtherDisk(const Options& options, KesCompiledFile& container, bool full,
                        KesToolProgress& progress, std::vector<std::string>& faults) {
    // If even the data size cannot be read, the file is neither a first disk nor a further disk,
    // so it gets one fault and nothing else is tried.
    try {
        const uint64_t size = KesInfoDataSize(container);
        if (full)
            std::printf(
                "further disk: %llu bytes of the archive; inspect the first disk for "
                "the whole package\n",
                static_cast<unsigned long long>(size));
    } catch (const std::runtime_error& error) {
        faults.push_back(std::string("not a further disk either: ") + error.what());
        return;
    }
    // Only --test reads the whole data entry; an empty string means it read soundly.
    if (options.test)
        if (const std::string fault = KesInfoReadDataEntry(container, "the disk", progress);
            !fault.empty())
            faults.push_back(fault);
    // Names and extraction both need the description, which only the first disk holds.
    if (options.names || !options.extract.empty())
        faults.push_back("a further disk holds no description: give the first disk");
}

// Every entry the description names, by the name rules the setup writes by.
void CheckNames(const KesZipListing* listing, const KesSetupDescription& description,
                std::vector<std::string>& faults) {
    // Each name is looked up as the description stores it, in ANSI bytes, and is converted to
    // UTF-8 only for the fault text.
    for (const KesSetupFile& file : description.files) {
        const std::string name(file.strName, file.strName.GetLength());
        const int32_t index = KesZipFindEntry(listing, name.c_str());
        if (index < 0)
            faults.push_back(kes::machine::Utf8FromAnsi(name) + ": not in the archive");
        else if (KesInfoSafeName(listing, index).empty())
            faults.push_back(KesInfoShownName(listing, index) +
                             ": the setup refuses to write an entry of this name");
    }
}

// Faults are collected rather than thrown, so one run reports them all. status is set only when
// extraction could not write, and each step returns early when a later one would need its result.
void InspectFirstDisk(const Options& options, KesInfoPackage& package, bool full,
                      KesToolProgress& progress, std::vector<std::string>& faults, int& status) {
    KesCompiledFile& container = package.Container();
    // A missing trailer is recorded but inspection goes on, since the container still opened as a
    // plain one.
    if (!package.IsAppended())
        faults.push_back(
            "no trailer: the setup cannot open it as a package (\"File ... is not "
            "a valid install file.\")");
    std::optional<KesSetupDescription> description;
    try {
        description = KesInfoReadDescription(container);
        if (full)
            KesInfoPrintDescription(stdout, *description);
    } catch (const std::runtime_error& error) {
        // Without a description nothing further can be checked.
        faults.push_back(error.what());
        return;
    }
    if (description->files.empty())
        faults.push_back("the description names no files: the setup would install nothing");
    // fault.record counts from zero and is shown counting from one; a negative record means the
    // fault belongs to no single record.
    for (const KesDescriptionFault& fault : KesDescriptionFaults(*description))
        faults.push_back(fault.rule + ": " + kes::machine::Utf8FromAnsi(fault.message) +
                         (fault.record < 0 ? std::string()
                                           : " (record " + std::to_string(fault.record + 1) + ")"));
    const int32_t diskCount = description->info.iDiskCount;
    KesInfoDisks disks = KesInfoFindDisks(container, options.package, diskCount);
    if (full)
        KesInfoPrintDisks(stdout, disks);
    Append(faults, disks.faults);
    if (!disks.faults.empty())
        return;  // the archive is whole only with every disk
    // Listed, tested and extracted through the setup's own archive reader.
    KesInfoSetupReader reader(disks.parts, progress, faults);
    KesZipListing* listing = reader.Listing();
    // With no listing, no later step can run.
    if (!listing)
        return;
    // In --names mode only the entry names reach standard output.
    if (full)
        KesInfoPrintArchive(stdout, listing, reader.Size());
    else
        KesInfoPrintNames(stdout, listing);
    CheckNames(listing, *description, faults);
    // Verification and extraction run only when no fault has been found, including the trailer,
    // description-rule and name faults above.
    if (!faults.empty())
        return;
    if (options.test) {
        std::vector<std::string> warnings;
        // Warnings are printed but do not make the test fail.
        reader.Verify(*description, progress, faults, warnings);
        for (const std::string& warning : warnings)
            std::printf("warning: %s\n", warning.c_str());
    }
    if (!options.extract.empty()) {
        const KesInfoExtraction extraction =
            KesInfoExtract(listing, *description, options.extract, options.force, progress, stdout);
        Append(faults, extraction.faults);
        // A file that could not be written gives exit 3, while faults in the package itself only
        // add to faults.
        if (extraction.writeFailed)
            status = kExitOutput;
    }
}

int Inspect(const Options& options) {
    // The package is opened outside the try below, so a file that is not a package throws out to
    // main and exits with 2.
    KesInfoPackage package(options.package);
    KesToolProgress progress;
    std::vector<std::string> faults;
    // The names listing prints nothing else on standard output.
    const bool full = !options.names;
    if (full) {
        std::printf("package: %s\n", options.package.c_str());
        KesInfoPrintContainer(stdout, package);
    }
    int status = 0;
    KesCompiledFile& container = package.Container();
    try {
        // A file with neither a trailer nor a description entry is treated as a further disk;
        // either one sends it down the first-disk path.
        if (!package.IsAppended() && !HasEntry(container, KesDescriptionEntry))
            InspectFurtherDisk(options, container, full, progress, faults);
        else
            InspectFirstDisk(options, package, full, progress, faults, status);
    } catch (const std::runtime_error& error) {
        faults.push_back(error.what());
    }
    // Progress output is cleared before the faults and the result are printed.
    progress.Clear();
    // In names mode faults go to standard error, so standard output holds only names.
    for (const std::string& fault : faults)
        std::fprintf(full ? stdout : stderr, "fault: %s\n", fault.c_str());
    if (options.test)
        std::printf("test: %s\n", faults.empty() ? "sound" : "FAILED");
    // Flushing shows whether all of standard output was written; failure here gives 3, whatever
    // else was found.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kesinfo: cannot write the output: %s\n", std::strerror(errno));
        return kExitOutput;
    }
    // Order of precedence: an output failure (3), then an extraction write failure (3), then
    // faults (1), else 0.
    if (status != 0)
        return status;
    return faults.empty() ? 0 : kExitFaults;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // An engaged result ends the program with that status without inspecting anything; an empty
    // one goes on to Inspect.
    if (const auto status = KesReadToolArguments(
            "kesinfo", kUsage, [&] { return ParseArguments(argc, argv, options); }))
        return *status;
    try {
        return Inspect(options);
    } catch (const std::filesystem::filesystem_error& error) {
        // Standard output is flushed first so that earlier report lines appear before the error
        // message; both handlers exit with 2.
        std::fflush(stdout);
        std::fprintf(stderr, "kesinfo: %s: %s\n", error.path1().c_str(),
                     error.code().message().c_str());
        return kExitUsage;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kesinfo: %s\n", error.what());
        return kExitUsage;
    }
}
