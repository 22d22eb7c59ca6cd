/*
 * Parses kesinstall's arguments into KesInstallOptions in one pass. ValueOf and FlagOf map an
 * option's name to the field it sets, or return null; the parser tries value options first, then
 * flags, and any other word starting with a dash is an error. The remaining words are targets, and
 * exactly one must be given unless --help or --version was.
 */
#include "KesInstallOptions.h"

namespace {

// The options that take a value, and where it goes.
std::string* ValueOf(const std::string& name, KesInstallOptions& options) {
    if (name == "--dir")
        return &options.destination;
    if (name == "--disks")
        return &options.disks;
    if (name == "--log")
        return &options.log;
    if (name == "--machine")
        return &options.machine;
    return nullptr;
}

bool* FlagOf(const std::string& name, KesInstallOptions& options) {
    if (name == "--reinstall")
        return &options.reinstall;
    if (name == "--finish")
        return &options.finish;
    if (name == "--no-finish")
        return &options.noFinish;
    if (name == "--quiet" || name == "-q")
        return &options.quiet;
    if (name == "--help" || name == "-h")
        return &options.help;
    if (name == "--version")
        return &options.version;
    return nullptr;
}

}  // namespace

bool KesParseInstallOptions(const std::vector<std::string>& arguments, KesInstallOptions& options,
                            std::string& error) {
    std::vector<std::string> targets;
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // A lone "-", every word after "--" and every word not starting with a dash are targets.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            targets.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // --name=value is the same as --name value.
        std::string inlineValue;
        const size_t equals = argument.find('=');
        // Only long options take an inline value: "-q=x" keeps its "=" and is reported as unknown.
        // The split is at the first "=", so --dir=a=b sets a=b.
        const bool hasInlineValue = argument.rfind("--", 0) == 0 && equals != std::string::npos;
        if (hasInlineValue) {
            inlineValue = argument.substr(equals + 1);
            argument.resize(equals);
        }
        // A separate value is the next word whatever it looks like, so "--log --quiet" sets the
        // log to "--quiet".
        if (std::string* value = ValueOf(argument, options)) {
            if (hasInlineValue) {
                *value = inlineValue;
            } else if (i + 1 < arguments.size()) {
                *value = arguments[++i];
            } else {
                error = argument + " needs a value";
                return false;
            }
            // An empty value is refused too, as in "--dir=" or "--log ''".
            if (value->empty()) {
                error = argument + " needs a value";
                return false;
            }
        } else if (bool* flag = FlagOf(argument, options); flag && !hasInlineValue) {
            *flag = true;
        } else {
            // The message quotes the word as given, with any "=value"; a flag given an inline
            // value lands here as well.
            error = "unknown option '" + arguments[i] + "'";
            return false;
        }
    }
    // With --help or --version no target is needed, and any given is ignored.
    if (options.help || options.version)
        return true;
    if (targets.size() != 1) {
        error = targets.empty() ? "no setup program or package given"
                                : "one setup program or package at a time";
        return false;
    }
    options.target = targets[0];
    return true;
}
