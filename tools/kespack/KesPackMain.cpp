// kespack: builds a product's install package from a manifest and its files,
// or a raw container from a container description.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "KesContainerImage.h"
#include "KesPackArchive.h"
#include "KesPackDisks.h"
#include "KesPackManifest.h"
#include "KesPackOutput.h"
#include "KesPackRaw.h"

namespace {

const char kUsage[] =
    "usage: kespack MANIFEST (--files DIR | --zip ARCHIVE) -o OUTDIR\n"
    "               [--exe PROGRAM | --package-only] [--name NAME]\n"
    "       kespack --raw DESCRIPTION -o FILE [--exe PROGRAM | --trailer]\n"
    "\n"
    "Package mode writes OUTDIR/NAME (default setup.exe): the setup program with\n"
    "the first disk's package appended behind its trailer, and OUTDIR/disk2.dat,\n"
    "disk3.dat... for further disks. --package-only writes the package with its\n"
    "trailer and nothing before it (default name package.dat). The setup program\n"
    "defaults to the kessetup built beside this kespack.\n"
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
    "Raw mode: see tools/kespack/README.md.\n";

struct Options {
    std::string manifest, files, zip, output, exe, name, raw;
    bool packageOnly = false, trailer = false;
};

bool ParseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                throw std::runtime_error(argument + " needs a value");
            into = argv[++i];
        };
        if (argument == "--help" || argument == "-h")
            return false;
        if (argument == "--files")
            value(options.files);
        else if (argument == "--zip")
            value(options.zip);
        else if (argument == "-o" || argument == "--output")
            value(options.output);
        else if (argument == "--exe")
            value(options.exe);
        else if (argument == "--name")
            value(options.name);
        else if (argument == "--raw")
            value(options.raw);
        else if (argument == "--package-only")
            options.packageOnly = true;
        else if (argument == "--trailer")
            options.trailer = true;
        else if (!argument.empty() && argument[0] != '-' && options.manifest.empty())
            options.manifest = argument;
        else
            throw std::runtime_error("unexpected argument: " + argument);
    }
    if (options.output.empty())
        throw std::runtime_error("-o is required");
    if (!options.exe.empty() && (options.packageOnly || options.trailer))
        throw std::runtime_error("--exe excludes --package-only and --trailer");
    if (options.raw.empty() == options.manifest.empty())
        throw std::runtime_error("give a manifest or --raw DESCRIPTION");
    if (!options.manifest.empty() && options.files.empty() == options.zip.empty())
        throw std::runtime_error("give --files DIR or --zip ARCHIVE");
    return true;
}

std::filesystem::path DefaultSetupProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto program = self.parent_path() / "../../WinApps/KesSetup/kessetup";
    if (error || !std::filesystem::is_regular_file(program))
        throw std::runtime_error("no built kessetup beside kespack: give --exe or --package-only");
    return program.lexically_normal();
}

std::string Executable(const Options& options, bool wanted) {
    if (!options.exe.empty())
        return KesPackReadFile(options.exe);
    return wanted ? KesPackReadFile(DefaultSetupProgram()) : std::string();
}

KesBytes WithTrailer(KesBytes package) {
    KesAppendTrailer(package, static_cast<uint32_t>(package.size()));
    return package;
}

void BuildRaw(const Options& options) {
    const std::filesystem::path description(options.raw);
    KesBytes container = KesPackBuildRaw(KesPackReadFile(description), description.parent_path());
    const std::string executable = Executable(options, false);
    if (!executable.empty() || options.trailer)
        container = WithTrailer(std::move(container));
    KesPackWriteFile(options.output, executable, container);
}

void BuildPackage(const Options& options) {
    const KesPackManifest manifest = KesParseManifest(KesPackReadFile(options.manifest));
    KesBytes archive;
    if (!options.zip.empty()) {
        const std::string bytes = KesPackReadFile(options.zip);
        archive.assign(bytes.begin(), bytes.end());
    } else {
        archive = KesPackBuildArchive(manifest, options.files);
    }
    KesPackCheckArchive(archive, manifest);
    const std::string executable = Executable(options, !options.packageOnly);
    std::vector<KesBytes> disks = KesPackLayDisks(manifest, archive, executable.size() + 20);
    const std::filesystem::path folder(options.output);
    std::filesystem::create_directories(folder);
    const std::string name = !options.name.empty() ? options.name
                             : options.packageOnly ? "package.dat"
                                                   : "setup.exe";
    KesPackWriteFile(folder / name, executable, WithTrailer(std::move(disks[0])));
    for (size_t i = 1; i < disks.size(); ++i)
        KesPackWriteFile(folder / ("disk" + std::to_string(i + 1) + ".dat"), "", disks[i]);
    if (!options.packageOnly)
        std::filesystem::permissions(folder / name,
                                     std::filesystem::perms::owner_exec |
                                         std::filesystem::perms::group_exec |
                                         std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    std::printf("%s: %zu disk%s, archive %zu bytes\n", (folder / name).string().c_str(),
                disks.size(), disks.size() == 1 ? "" : "s", archive.size());
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        if (!ParseArguments(argc, argv, options)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!options.raw.empty())
            BuildRaw(options);
        else
            BuildPackage(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kespack: %s\n", error.what());
        if (argc < 2)
            std::fputs(kUsage, stderr);
        return 1;
    }
    return 0;
}
