// kespe: writes a minimal Windows executable that carries a version resource.
//   kespe --version 1.0.0.5 [--machine i386|amd64] [--exit-code N] [--description TEXT]
//         OUT.exe
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "KesPeImage.h"

namespace {

// Prints the synopsis to stderr and returns 2, the status of every argument fault.
int Usage() {
    std::fprintf(stderr,
                 "usage: kespe --version A.B.C.D [--machine i386|amd64] [--exit-code 0-255] "
                 "[--description TEXT] "
                 "OUT.exe\n");
    return 2;
}

bool ParseVersion(const char* text, KesPeOptions& options) {
    unsigned parts[4];
    char tail;
    if (std::sscanf(text, "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        // Parts are checked one at a time, so a refused version may leave earlier parts written;
        // main exits in that case.
        if (parts[i] > 0xFFFF)
            return false;
        options.version[static_cast<size_t>(i)] = static_cast<uint16_t>(parts[i]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    KesPeOptions options;
    const char* output = nullptr;
    bool haveVersion = false;
    for (int i = 1; i < argc; ++i) {
        // A flag given last without its value fails this test and falls through to the usage
        // branch.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--version") && hasValue) {
            if (!ParseVersion(argv[++i], options)) {
                std::fprintf(stderr, "kespe: bad version '%s' (want four numbers 0-65535)\n",
                             argv[i]);
                return 2;
            }
            haveVersion = true;
        } else if (!std::strcmp(argv[i], "--machine") && hasValue) {
            const std::string machine = argv[++i];
            if (machine == "i386")
                options.machine = KesPeMachine::I386;
            else if (machine == "amd64")
                options.machine = KesPeMachine::Amd64;
            else
                return Usage();
        } else if (!std::strcmp(argv[i], "--exit-code") && hasValue) {
            char* end = nullptr;
            const unsigned long code = std::strtoul(argv[++i], &end, 10);
            // Refuses an empty value, any trailing non-digit and codes above 255; "12x" stops at
            // x.
            if (*argv[i] == '\0' || *end != '\0' || code > 255)
                return Usage();
            options.exitCode = static_cast<uint32_t>(code);
        } else if (!std::strcmp(argv[i], "--description") && hasValue) {
            options.description = argv[++i];
        } else if (argv[i][0] != '-' && !output) {
            output = argv[i];
        } else {
            return Usage();
        }
    }
    // Every check happens before the file is opened, so refused arguments create no file.
    if (!output || !haveVersion)
        return Usage();

    const auto image = KesBuildPeImage(options);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    // Checked after close, so a failed open, write or flush all report status 1.
    if (!out) {
        std::fprintf(stderr, "kespe: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
