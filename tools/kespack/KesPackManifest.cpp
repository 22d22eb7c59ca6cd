/*
 * Reads a manifest text line by line into a KesPackManifest. Each 'key = value' line is trimmed
 * and its key lowercased, then handed to Apply, which turns texts into Windows-1252 and numbers
 * and words into their fields. KesParseManifest keeps the line of each key so it can refuse
 * repeats and place its messages. After the loop come the rules of the whole manifest: a product
 * is required, and files too when checked; disks and disk-size exclude each other; and, when
 * checked, the description the manifest makes is tested against the setup's rules before the disk
 * count gets its default of one.
 */
#include "KesPackManifest.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "KesAnsiText.h"
#include "KesDescriptionRules.h"
#include "KesMachine.h"
#include "KesPackDescription.h"
#include "KesPackNames.h"
#include "KesPackText.h"
#include "KesSetupFile.h"

namespace {

// Used only to list the keys in the message for an unknown key; Apply's branches decide what is
// accepted, so a key added there belongs here too.
constexpr const char* kKeys[] = {"product",     "destination", "reserved",  "reserved1",
                                 "reserved2",   "disks",       "disk-size", "signature",
                                 "compression", "date",        "file"};

// A code by its name (KesDestinationByName, KesRoleByName) or as a number
// from 0 to 255; a word that is neither is told with the words there are.
uint32_t ParseByteWord(const std::string& word, std::optional<uint32_t> (*byName)(std::string_view),
                       std::string (*nameOf)(uint32_t), const char* what) {
    if (const std::optional<uint32_t> named = byName(KesPackLower(word)))
        return *named;
    // A word that byName did not know goes on to KesPackNumber only if it is plain decimal digits
    // or starts with 0x or 0X; any other word is refused with the list of names.
    const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
    if (!digits && word.rfind("0x", 0) != 0 && word.rfind("0X", 0) != 0) {
        std::string words;
        // The list runs from 0 up to the first value that nameOf has no name for, which shows as
        // nameOf returning the number itself; with names for 0, 1 and 2 the list is those three,
        // and it stops at 3.
        for (uint32_t value = 0; nameOf(value) != std::to_string(value); ++value)
            words += (value ? ", " : "") + nameOf(value);
        throw std::runtime_error(std::string(what) + " '" + word + "' is none of " + words +
                                 " (or a number from 0 to 255)");
    }
    const uint64_t value = KesPackNumber(word, what);
    if (value > 255)
        throw std::runtime_error(std::string(what) + " must be 0 to 255: " + word);
    return static_cast<uint32_t>(value);
}

// Text as the description stores it: held to what the setup can use, or, for
// packages made wrong on purpose, as near as Windows-1252 comes.
std::string Ansi(const std::string& utf8, const char* what, bool checked) {
    return checked ? KesPackAnsi(utf8, what) : kes::machine::AnsiFromUtf8(utf8);
}

KesPackFile ParseFile(const std::string& value, bool checked) {
    std::istringstream words(value);
    std::string destination, role;
    words >> destination >> role;
    std::string name;
    // The first two words are the destination and the role, and the rest of the line, spaces
    // included, is the name, so '0 1 My File.txt' gives destination 0, role 1 and 'My File.txt';
    // with fewer than three words the name is empty.
    std::getline(words >> std::ws, name);
    if (name.empty())
        throw std::runtime_error("file needs a destination, a role and a name");
    KesPackFile file;
    file.destination =
        ParseByteWord(destination, KesDestinationByName, KesDestinationName, "destination");
    file.role = ParseByteWord(role, KesRoleByName, KesRoleName, "role");
    file.sourceName = name;
    file.name = Ansi(name, "file name", checked);
    if (checked)
        KesPackCheckFileName(file.name, name);
    return file;
}

KesPackDate ParseDate(const std::string& value) {
    KesPackDate date;
    char tail = 0;
    // sscanf returns 3 for a date alone and 6 with a time; any character after the seconds fills
    // tail and makes 7, which is refused, as is a time cut short at 4 or 5 fields. Fields left
    // unread keep KesPackDate's defaults, so a date alone means midnight.
    const int fields =
        std::sscanf(value.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &date.year, &date.month, &date.day,
                    &date.hour, &date.minute, &date.second, &tail);
    if ((fields != 3 && fields != 6) || date.year < 1980 || date.year > 2107 || date.month < 1 ||
        date.month > 12 || date.day < 1 || date.day > 31 || date.hour > 23 || date.minute > 59 ||
        date.second > 59)
        throw std::runtime_error("date must be YYYY-MM-DD [HH:MM:SS], 1980 to 2107: " + value);
    return date;
}

void Apply(KesPackManifest& manifest, const std::string& key, const std::string& value,
           bool checked) {
    if (key == "product") {
        manifest.productName = Ansi(value, "product name", checked);
        if (checked)
            KesPackCheckProductName(manifest.productName, value);
    } else if (key == "destination") {
        manifest.destination = Ansi(value, "destination", checked);
        if (checked)
            KesPackCheckDestination(manifest.destination, value);
    } else if (key == "reserved") {
        manifest.reserved = Ansi(value, "reserved", checked);
    } else if (key == "reserved1") {
        manifest.reserved1 = static_cast<int32_t>(KesPackNumber(value, key.c_str()));
    } else if (key == "reserved2") {
        manifest.reserved2 = static_cast<int32_t>(KesPackNumber(value, key.c_str()));
    } else if (key == "disks") {
        // KesPackNumber refuses what is not a number, and the range here also keeps 0 out, since a
        // diskCount of 0 means disk-size decides.
        const uint64_t count = KesPackNumber(value, "disks");
        if (count < 1 || count > 999)
            throw std::runtime_error("disks must be 1 to 999");
        manifest.diskCount = static_cast<uint32_t>(count);
    } else if (key == "disk-size") {
        manifest.diskSize = KesPackNumber(value, "disk-size");
    } else if (key == "signature") {
        if (value != "uncompressed" && value != "compressed")
            throw std::runtime_error("signature must be uncompressed or compressed");
        manifest.compressedSignature = value == "compressed";
    } else if (key == "compression") {
        if (value != "deflate" && value != "store")
            throw std::runtime_error("compression must be deflate or store");
        manifest.storeOnly = value == "store";
    } else if (key == "date") {
        manifest.date = ParseDate(value);
    } else if (key == "file") {
        // file is the one key that may repeat; each line adds one entry in manifest order, and
        // CheckRules relies on that order to map a fault's record back to its line.
        manifest.files.push_back(ParseFile(value, checked));
    } else {
        std::string keys;
        for (const char* known : kKeys)
            keys += std::string(keys.empty() ? "" : ", ") + known;
        throw std::runtime_error("unknown key: " + key + " (the keys are " + keys + ")");
    }
}

// Every rule of descriptions the manifest breaks, each at its line.
void CheckRules(const KesPackManifest& manifest, const std::string& source) {
    const std::vector<KesDescriptionFault> faults =
        KesDescriptionFaults(KesPackDescription(manifest, 1));
    if (faults.empty())
        return;
    std::string text = "the setup would refuse this description:";
    for (const KesDescriptionFault& fault : faults) {
        // A negative record is a fault of the product itself and points at the product line; any
        // other record is an index into files, whose line the parse loop stored.
        const int line = fault.record < 0 ? manifest.productLine
                                          : manifest.files[static_cast<size_t>(fault.record)].line;
        text += "\n  " + source + ", line " + std::to_string(line) + ": " + fault.rule + ": " +
                kes::machine::Utf8FromAnsi(fault.message);
    }
    throw std::runtime_error(text);
}

}  // namespace

KesPackManifest KesParseManifest(const std::string& text, const std::string& source, bool checked) {
    KesPackManifest manifest;
    // Editors that save UTF-8 with a byte-order mark put it before the first key.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                              : text);
    std::string line;
    // Where each key was given: a second value would silently win otherwise.
    std::map<std::string, int> given;
    // Blank and comment lines are counted too, so the numbers in messages match an editor's line
    // numbers.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string content = KesPackTrim(line);
        const std::string at = source + ", line " + std::to_string(number) + ": ";
        // The test runs before comments are skipped, so even a comment line must be UTF-8.
        if (!kes::kernel32::IsValidUtf8(content))
            throw std::runtime_error(at +
                                     "not UTF-8: save the manifest as UTF-8 (Windows-1252 "
                                     "or Latin-1 bytes are not read as their characters)");
        if (content.empty() || content[0] == '#')
            continue;
        const size_t equals = content.find('=');
        // Faults thrown inside are bare, and the catch below adds the source and the line, so
        // Apply and its helpers never need to know where they are.
        try {
            if (equals == std::string::npos)
                throw std::runtime_error("expected key = value");
            const std::string key = KesPackLower(KesPackTrim(content.substr(0, equals)));
            if (key != "file") {
                const auto [earlier, first] = given.emplace(key, number);
                if (!first)
                    throw std::runtime_error(key + " is given again (first on line " +
                                             std::to_string(earlier->second) + ")");
            }
            Apply(manifest, key, KesPackTrim(content.substr(equals + 1)), checked);
            // The line is stored only after Apply succeeded, so back() is the entry Apply just
            // pushed.
            if (key == "file")
                manifest.files.back().line = number;
            if (key == "product")
                manifest.productLine = number;
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(at + error.what());
        }
    }
    if (!given.count("product"))
        throw std::runtime_error(source + ": the manifest names no product");
    if (checked && manifest.files.empty())
        throw std::runtime_error(source +
                                 ": the manifest names no files: give one 'file = DESTINATION "
                                 "ROLE NAME' line for each file of the product");
    // A disks value is never 0 and a disk-size of 0 counts as not given, so only two nonzero
    // values clash.
    if (manifest.diskCount && manifest.diskSize)
        throw std::runtime_error(source + ": give disks or disk-size, not both");
    if (checked)
        CheckRules(manifest, source);
    // With neither line given, diskCount becomes 1 and diskSize stays 0.
    if (!manifest.diskCount && !manifest.diskSize)
        manifest.diskCount = 1;
    return manifest;
}
