/*
 * Parses a command line in one pass. Walk classifies each argument and calls back. Value lets an
 * option callback take the next argument by advancing the shared cursor at. KesReadToolArguments
 * maps the request, or a KesUsageError, to an exit status.
 */
#include "KesToolArguments.h"

#include <cstdio>

#include "KesToolVersion.h"

KesToolRequest KesToolArguments::Walk(const std::function<void(const std::string&)>& operand,
                                      const std::function<void(const std::string&)>& option) {
    bool operandsOnly = false;
    for (at = 1; at < count; ++at) {
        const std::string argument = values[at];
        // A lone "-" has size 1, so it is an operand. Once "--" is seen, every later argument is
        // an operand, "--help" included.
        if (operandsOnly || argument.size() < 2 || argument[0] != '-')
            operand(argument);
        else if (argument == "--")
            operandsOnly = true;
        else if (argument == "--help" || argument == "-h")
            return KesToolRequest::Help;
        else if (argument == "--version")
            return KesToolRequest::Version;
        else
            option(argument);
    }
    return KesToolRequest::Run;
}

std::string KesToolArguments::Value(const std::string& option, const std::string& what) {
    if (at + 1 >= count)
        throw KesUsageError(option + " needs " + what);
    // The pre-increment moves at onto the value, so Walk's loop skips it: for "-o x", at goes from
    // 1 to 2 and the loop resumes at 3.
    return values[++at];
}

std::optional<int> KesReadToolArguments(const char* tool, const char* usage,
                                        const std::function<KesToolRequest()>& parse) {
    try {
        switch (parse()) {
        case KesToolRequest::Help:
            std::fputs(usage, stdout);
            return 0;
        case KesToolRequest::Version:
            KesPrintVersion(tool);
            return 0;
        case KesToolRequest::Run:
            return std::nullopt;
        }
    } catch (const KesUsageError& error) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", tool, error.what(), tool);
    }
    // Reached after a usage error has been reported.
    return 2;
}
