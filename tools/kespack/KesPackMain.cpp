// kespack: builds a product's install package from a manifest and its files,
// or a raw container from a container description.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "KesContainerImage.h"
#include "KesPackArchive.h"
#include "KesPackDisks.h"
#include "KesPackManifest.h"
#include "KesPackOutput.h"
#include "KesPackRaw.h"
#include "KesPackText.h"
#include "KesPackageFormat.h"
#include "KesStubLocation.h"
#include "KesToolArguments.h"
#include "KesToolProgress.h"

namespace {

// The usage text handed to KesReadToolArguments; main returns 0 after writing and 1 after any
// failure, as its last line states.
const char kUsage[] =
    "usage: kespack [OPTIONS] MANIFEST (--files DIR | --zip ARCHIVE) -o OUTDIR\n"
    "       kespack --raw DESCRIPTION -o FILE [--stub PROGRAM | --trailer]\n"
    "       kespack --help | --version\n"
    "\n"
    "Package mode writes OUTDIR/NAME (default setup.exe): the setup program with\n"
    "the first disk's package appended behind its trailer, and OUTDIR/disk2.dat,\n"
    "disk3.dat... for further disks.\n"
    "  --stub PROGRAM  the setup program to append to (also --exe); by default the\n"
    "                  kessetup beside kespack, in its build tree or in the install\n"
    "                  prefix's libexec/kessetup/\n"
    "  --package-only  the package with its trailer and nothing before it\n"
    "                  (default name package.dat)\n"
    "  --name NAME     the first disk's file name\n"
    "  --force         remove diskN.dat files of an earlier build above the new count\n"
    "  --              ends the options\n"
    "\n"
    "Manifest: one 'key = value' a line; '#' starts a comment line.\n"
    "  product = NAME                  (required)\n"
    "  destination = DIRECTORY         (for files of destination 'chosen'; may be empty)\n"
    "  disks = N | disk-size = BYTES   (default disks = 1; disk-size counts the\n"
    "                                   whole disk file, the program included)\n"
    "  signature = uncompressed | compressed\n"
    "  compression = deflate | store   (ZIP method of every entry; default deflate)\n"
    "  date = YYYY-MM-DD [HH:MM:SS]    (every entry's date; default 1999-01-01)\n"
    "  reserved1 = N, reserved2 = N, reserved = TEXT\n"
    "  file = DESTINATION ROLE NAME    (one line per file, in install order)\n"
    "     DESTINATION: chosen | windows | system | 0-255\n"
    "     ROLE: plain | main | main-alt | uninstaller | 0-255\n"
    "\n"
    "Raw mode: see kespack(1).\n"
    "Exit status: 0 written, 1 refused or failed (nothing left behind), 2 bad usage.\n";

// Filled by ParseArguments; an empty string means the option was not given, which the checks after
// the walk rely on.
struct Options {
    std::string manifest, files, zip, output, stub, name, raw;
    bool packageOnly = false, trailer = false, force = false;
};

KesToolRequest ParseArguments(int argc, char** argv, Options& options) {
    KesToolArguments arguments(argc, argv);
    const KesToolRequest request = arguments.Walk(
        [&](const std::string& operand) {
            // The only operand is the manifest; a second one is a usage error.
            if (!options.manifest.empty())
                throw KesUsageError("unexpected argument: " + operand);
            options.manifest = operand;
        },
        [&](const std::string& option) {
            // Each valued option takes its value through arguments.Value; a repeated option keeps
            // the last value.
            const auto value = [&](std::string& into) {
                into = arguments.Value(option, "a value");
            };
            if (option == "--files")
                value(options.files);
            else if (option == "--zip")
                value(options.zip);
            else if (option == "-o" || option == "--output")
                value(options.output);
            else if (option == "--stub" || option == "--exe")
                value(options.stub);
            else if (option == "--name")
                value(options.name);
            else if (option == "--raw")
                value(options.raw);
            else if (option == "--package-only")
                options.packageOnly = true;
            else if (option == "--trailer")
                options.trailer = true;
            else if (option == "--force")
                options.force = true;
            else
                throw KesUsageError("unknown option: " + option);
        });
    // Help and version requests return before the checks below, so they need no -o.
    if (request != KesToolRequest::Run)
        return request;
    if (options.output.empty())
        throw KesUsageError("-o is required");
    // A program in front already brings a trailer, and --package-only means no program, so neither
    // combines with --stub.
    if (!options.stub.empty() && (options.packageOnly || options.trailer))
        throw KesUsageError("--stub excludes --package-only and --trailer");
    // Exactly one mode: a manifest and --raw together, or neither, is refused.
    if (options.raw.empty() == options.manifest.empty())
        throw KesUsageError("give a manifest or --raw DESCRIPTION");
    // Package mode needs exactly one source: a folder of files to zip or a ready archive.
    if (!options.manifest.empty() && options.files.empty() == options.zip.empty())
        throw KesUsageError("give --files DIR or --zip ARCHIVE");
    return request;
}

std::filesystem::path DefaultSetupProgram() {
    const KesStubSearch search = KesFindSetupStub(KesOwnProgram());
    if (search.found.empty())
        throw std::runtime_error(KesDescribeFailedStubSearch(search) +
                                 " (give --stub PROGRAM or --package-only)");
    return search.found;
}

// An explicit --stub is always read; otherwise the default program is searched for only when
// wanted, so --package-only and raw mode never need one.
std::string SetupProgram(const Options& options, bool wanted) {
    if (!options.stub.empty())
        return KesPackReadFile(options.stub);
    return wanted ? KesPackReadFile(DefaultSetupProgram()) : std::string();
}

void Trailer(KesPackTemporary& out, uint64_t length) {
    KesBytes trailer;
    // The length is narrowed to 32 bits; in package mode DiskHeadFor has already kept the
    // container below 2^32 bytes.
    KesAppendTrailer(trailer, static_cast<uint32_t>(length));
    out.Write(trailer.data(), trailer.size());
}

void MakeExecutable(const std::filesystem::path& path) {
    // perm_options::add keeps the existing bits and only sets the three execute bits.
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
}

// Raw mode writes the program (if any), the container and, when a program precedes it or --trailer
// asks, a trailer into one temporary that takes the output name only at Commit.
void BuildRaw(const Options& options) {
    const std::filesystem::path description(options.raw);
    const KesBytes container =
        KesPackBuildRaw(KesPackReadFile(description), description.parent_path());
    const std::string program = SetupProgram(options, false);
    const std::filesystem::path output = std::filesystem::absolute(options.output);
    std::error_code error;
    std::filesystem::create_directories(output.parent_path(), error);
    KesPackTemporary out(output.parent_path());
    out.Write(program.data(), program.size());
    out.Write(container.data(), container.size());
    if (!program.empty() || options.trailer)
        Trailer(out, container.size());
    out.Commit(output);
}

// diskN.dat files in folder above the new count, letter case aside (the
// setup's disk search does not heed it either).
std::vector<std::filesystem::path> StaleDisks(const std::filesystem::path& folder, size_t count) {
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = KesPackLower(item.path().filename().string());
        unsigned number = 0;
        char tail = 0;
        // Example: 'disk12.dat' scans 12 and 't' and equals its rebuilt name; 'disk012.dat' and
        // 'disk3.data' also scan but differ from the rebuilt 'disk12.dat' and 'disk3.dat'. With
        // count 3, disk4.dat and up are stale.
        if (name.size() > 8 && std::sscanf(name.c_str(), "disk%u.da%c", &number, &tail) == 2 &&
            tail == 't' && name == "disk" + std::to_string(number) + ".dat" && number > count &&
            number >= 2)
            stale.push_back(item.path());
    }
    // Sorted by path text, so the first name reported does not depend on directory order;
    // disk10.dat sorts before disk4.dat.
    std::sort(stale.begin(), stale.end());
    return stale;
}

// Puts every disk in place, the first disk last; when one cannot be put in
// place, the new ones already there go again: half a new set beside half an
// old one would install neither.
void CommitDisks(std::vector<std::unique_ptr<KesPackTemporary>>& disks,
                 const std::vector<std::filesystem::path>& targets) {
    std::vector<std::filesystem::path> placed;
    try {
        // Counts down to index 0, so the first disk, the one holding the setup program, takes its
        // name last.
        for (size_t i = disks.size(); i-- > 0;) {
            disks[i]->Commit(targets[i]);
            placed.push_back(targets[i]);
        }
    } catch (...) {
        // Only targets committed in this call are removed, with std::remove whose result is not
        // checked; the original error is then rethrown.
        for (const std::filesystem::path& target : placed)
            std::remove(target.c_str());
        throw;
    }
}

void WritePackage(const Options& options, const KesPackManifest& manifest,
                  const std::filesystem::path& folder) {
    std::error_code error;
    KesToolProgress progress;

    // Without --zip, the archive is built into a temporary in the output folder; Close is called
    // before its path goes to the archive writer, which opens the file by name.
    std::optional<KesPackTemporary> built;
    std::filesystem::path archivePath = options.zip;
    if (options.zip.empty()) {
        built.emplace(folder);
        built->Close();
        archivePath = built->Path();
        KesPackBuildArchive(manifest, options.files, archivePath, progress);
    }
    // An archive built here skips reading entry data, since this build wrote it; a given archive
    // is read in full.
    KesPackCheckArchive(archivePath, manifest, !options.zip.empty(), progress);

    const std::string program = SetupProgram(options, !options.packageOnly);
    const uint64_t archiveSize = std::filesystem::file_size(archivePath, error);
    if (error)
        throw std::runtime_error("cannot read " + archivePath.string() + ": " + error.message());
    // firstDiskPrefix is the setup program plus the trailer, which share disk 1 with its
    // container, so disk-size must leave room for them.
    const std::vector<uint64_t> sizes =
        KesPackPlanDisks(manifest, archiveSize, program.size() + KesTrailerSize);
    // Stale disks are found before any disk is written, so without --force the build stops first.
    const std::vector<std::filesystem::path> stale = StaleDisks(folder, sizes.size());
    if (!stale.empty() && !options.force)
        throw std::runtime_error(folder.string() + " holds " + stale.front().filename().string() +
                                 (stale.size() > 1 ? " and more disks" : "") +
                                 " from an earlier build with more disks; the setup would take "
                                 "them for this one's (give --force to remove them)");

    // An explicit --name wins; otherwise the default follows the mode.
    const std::string name = !options.name.empty() ? options.name
                             : options.packageOnly ? "package.dat"
                                                   : "setup.exe";
    std::vector<std::filesystem::path> targets;
    for (uint32_t number = 1; number <= sizes.size(); ++number) {
        targets.push_back(folder / (number == 1 ? name : "disk" + std::to_string(number) + ".dat"));
        // A folder at a target's name is refused up front rather than after the disks have been
        // written.
        if (std::filesystem::is_directory(targets.back(), error))
            throw std::runtime_error("cannot write " + targets.back().string() +
                                     ": a folder is in the way");
    }

    // The archive is opened once, and each disk seeks to its own offset in it.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> archive(
        std::fopen(archivePath.c_str(), "rb"), std::fclose);
    if (!archive)
        throw std::runtime_error("cannot read " + archivePath.string() + ": " + KesPackReason());
    // Every disk is written in full before any takes its place.
    const auto count = static_cast<uint32_t>(sizes.size());
    std::vector<std::unique_ptr<KesPackTemporary>> disks;
    uint64_t offset = 0;
    for (uint32_t number = 1; number <= count; ++number) {
        disks.push_back(std::make_unique<KesPackTemporary>(folder));
        KesPackTemporary& out = *disks.back();
        // Only disk 1 carries the program in front and the trailer behind; the trailer records the
        // container's length alone, without the program.
        if (number == 1)
            out.Write(program.data(), program.size());
        const uint64_t length = KesPackWriteDisk(out, manifest, number, count, archive.get(),
                                                 offset, sizes[number - 1], progress);
        if (number == 1)
            Trailer(out, length);
        // Written in full: only its name stays open, so any count of disks
        // holds two files open at most.
        out.Close(true);
        // offset advances by each part, so disk n reads from the sum of the parts before it.
        offset += sizes[number - 1];
    }
    progress.Clear();
    // Every disk exists in full as a temporary before the first commit.
    CommitDisks(disks, targets);
    // Only the file that carries the program gets execute bits.
    if (!options.packageOnly)
        MakeExecutable(folder / name);
    // Old higher-numbered disks go only after the new set is in place; a file already gone makes
    // remove return false with no error, which is not a failure.
    for (const std::filesystem::path& old : stale)
        if (!std::filesystem::remove(old, error) && error)
            throw std::runtime_error("cannot remove " + old.string() + ": " + error.message());
    // Example: two disks from a 1048576-byte archive print 'OUT/setup.exe: 2 disks, archive
    // 1048576 bytes'.
    std::printf("%s: %u disk%s, archive %llu bytes\n", (folder / name).string().c_str(), count,
                count == 1 ? "" : "s", static_cast<unsigned long long>(archiveSize));
}

void BuildPackage(const Options& options) {
    const KesPackManifest manifest =
        KesParseManifest(KesPackReadFile(options.manifest), options.manifest);
    const std::filesystem::path folder(options.output);
    std::error_code error;
    // Whether the folder existed is recorded before it is made, so the cleanup below touches only
    // a folder this run created.
    const bool existed = std::filesystem::exists(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error)
        throw std::runtime_error("cannot make " + folder.string() + ": " + error.message());
    try {
        WritePackage(options, manifest, folder);
    } catch (...) {
        // A folder made for this build goes again when it stayed empty.
        if (!existed)
            std::filesystem::remove(folder, error);
        throw;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // A returned status ends the run at once; otherwise options are filled and the build runs.
    if (const auto status = KesReadToolArguments(
            "kespack", kUsage, [&] { return ParseArguments(argc, argv, options); }))
        return *status;
    try {
        KesPackRemoveTemporariesOnSignals();
        if (!options.raw.empty())
            BuildRaw(options);
        else
            BuildPackage(options);
    } catch (const std::exception& error) {
        // Every failure in either mode is printed after the tool's name and exits with status 1.
        std::fprintf(stderr, "kespack: %s\n", error.what());
        return 1;
    }
    return 0;
}
