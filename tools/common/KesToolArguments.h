// A tool's command line: options until "--", operands after it (and any
// argument not starting with '-', or "-" itself); "--help"/"-h" and
// "--version" are answered before anything else is checked.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// A fault in the command line, as opposed to one in the input: exit 2.
struct KesUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class KesToolRequest { Run, Help, Version };

class KesToolArguments {
public:
    KesToolArguments(int argc, char** argv) : count(argc), values(argv) {}

    // Hands each operand to operand and each other option to option, which
    // throws KesUsageError for one it does not know.
    KesToolRequest Walk(const std::function<void(const std::string&)>& operand,
                        const std::function<void(const std::string&)>& option);

    // The argument after the option being walked; what says what it should be.
    std::string Value(const std::string& option, const std::string& what);

private:
    int count;
    char** values;
    int at = 0;
};

// Reads the command line through parse; --help prints usage, --version the
// tool's version, a KesUsageError its message and a hint. The exit status
// to end with then, or nothing when the tool is to run.
std::optional<int> KesReadToolArguments(const char* tool, const char* usage,
                                        const std::function<KesToolRequest()>& parse);
