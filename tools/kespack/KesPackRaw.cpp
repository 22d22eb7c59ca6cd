/*
 * Builds a raw container from a line-based script, for packages shaped by hand. A first pass reads
 * the signature, type, header and slots settings, which KesContainerImage needs when it is
 * constructed. A second pass skips those settings: entry lines become entries, and indented data,
 * child and unkeyed lines become items of the folder above them. Values are given as text, hex,
 * numbers, zeros, files or a manifest's description. The image is serialized once every line is
 * read, and any fault throws with its line.
 */
#include "KesPackRaw.h"

#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "KesContainerImage.h"
#include "KesPackDescription.h"
#include "KesPackManifest.h"
#include "KesPackOutput.h"
#include "KesPackText.h"
#include "KesPackageFormat.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

KesBytes ParseValue(const std::string& value, const std::filesystem::path& baseFolder) {
    const size_t colon = value.find(':');
    // A value with no colon has an empty kind and falls through to the final error.
    const std::string kind = colon == std::string::npos ? "" : value.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : value.substr(colon + 1);
    // text: takes the bytes of the rest as they are, UTF-8 included, with no closing zero added.
    if (kind == "text")
        return KesBytes(rest.begin(), rest.end());
    if (kind == "u32") {
        KesBytes bytes(4);
        KesPutLe32(bytes.data(), static_cast<uint32_t>(KesPackNumber(rest, "u32")));
        return bytes;
    }
    if (kind == "zeros") {
        const uint64_t count = KesPackNumber(rest, "zeros");
        if (count > KesItemLengthMask)
            throw std::runtime_error("zeros: more than an item can hold");
        return KesBytes(count, 0);
    }
    if (kind == "hex") {
        KesBytes bytes;
        std::string digits;
        // Spaces are dropped first, so 'hex: 0A ff' gives the digits 0Aff and the bytes 0x0A and
        // 0xFF.
        for (const char c : rest)
            if (c != ' ')
                digits += c;
        for (size_t i = 0; i + 1 < digits.size(); i += 2) {
            const int high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
            if (high < 0 || low < 0)
                throw std::runtime_error("hex: not a hex digit in " + rest);
            bytes.push_back(static_cast<unsigned char>(high * 16 + low));
        }
        // An odd count is reported only after the pairs, so a bad digit earlier is reported first;
        // the last lone digit is never read.
        if (digits.size() % 2)
            throw std::runtime_error("hex: odd number of digits");
        return bytes;
    }
    if (kind == "description") {
        // The setup description of a manifest, its texts and names unchecked.
        const KesPackManifest manifest =
            KesParseManifest(KesPackReadFile(baseFolder / rest), rest, false);
        // The manifest is parsed unchecked and named by its relative path in messages. Its
        // diskCount is 0 only when disk-size was given, and then one disk is described.
        return KesPackDescribe(manifest, manifest.diskCount ? manifest.diskCount : 1);
    }
    if (kind == "file") {
        const std::string bytes = KesPackReadFile(baseFolder / rest);
        return KesBytes(bytes.begin(), bytes.end());
    }
    throw std::runtime_error("a value is text:, hex:, u32:, zeros:, file: or description: (" +
                             value + ")");
}

uint32_t ParseType(const std::string& value) {
    // Four characters not starting with a digit are the type's bytes in order, read by KesGetLe32,
    // so for 'abcd' 'a' is the first byte. Anything else, a four-digit number included, is read as
    // a number.
    if (value.size() == 4 && !(value[0] >= '0' && value[0] <= '9')) {
        unsigned char bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<unsigned char>(value[static_cast<size_t>(i)]);
        return KesGetLe32(bytes);
    }
    return static_cast<uint32_t>(KesPackNumber(value, "type"));
}

struct Settings {
    bool compressed = false;
    uint32_t type = KesInstallPackageType;
    uint32_t header = 0;
    uint32_t slots = 0;
};

// First pass: the header settings, which the container needs up front.
Settings ReadSettings(const std::string& text) {
    Settings settings;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(KesPackTrim(line));
        std::string keyword, value;
        // Only the first two words count, so comment, entry and item lines pass through the
        // branches untouched.
        words >> keyword >> value;
        try {
            if (keyword == "signature") {
                if (value != "compressed" && value != "uncompressed")
                    throw std::runtime_error("signature is compressed or uncompressed");
                settings.compressed = value == "compressed";
            } else if (keyword == "type") {
                settings.type = ParseType(value);
            } else if (keyword == "header") {
                settings.header = static_cast<uint32_t>(KesPackNumber(value, "header"));
            } else if (keyword == "slots") {
                settings.slots = static_cast<uint32_t>(KesPackNumber(value, "slots"));
                if (settings.slots > 0x100000)
                    throw std::runtime_error("slots: at most 1048576");
            }
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return settings;
}

}  // namespace

KesBytes KesPackBuildRaw(const std::string& text, const std::filesystem::path& baseFolder) {
    const Settings settings = ReadSettings(text);
    KesContainerImage image(settings.type, settings.header, settings.compressed);
    image.SetSlotCount(settings.slots);
    // Open folders with the indentation of the line that opened them.
    std::vector<std::pair<size_t, KesFolderImage*>> open;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string content = KesPackTrim(line);
        if (content.empty() || content[0] == '#')
            continue;
        // Indentation counts characters, a tab as one like a space; content is not empty here, so
        // a position is always found.
        const size_t indent = line.find_first_not_of(" \t");
        std::istringstream words(content);
        std::string keyword;
        words >> keyword;
        std::string value;
        std::getline(words >> std::ws, value);
        try {
            if (keyword == "signature" || keyword == "type" || keyword == "header" ||
                keyword == "slots")
                continue;
            if (keyword == "entry") {
                if (indent != 0)
                    throw std::runtime_error("entry lines start at the left margin");
                std::istringstream parts(value);
                std::string index, keyWord, key;
                parts >> index >> keyWord;
                std::getline(parts >> std::ws, key);
                const auto number32 = static_cast<uint32_t>(KesPackNumber(index, "entry"));
                if (!keyWord.empty() && keyWord != "key")
                    throw std::runtime_error("entry N [key VALUE]");
                KesFolderImage& folder =
                    keyWord.empty() ? image.AddEntry(number32)
                                    : image.AddEntry(number32, ParseValue(key, baseFolder));
                // An entry closes every open folder and becomes the only open one, at indentation
                // 0.
                open.assign(1, {0, &folder});
                continue;
            }
            // Folders opened at this line's indentation or deeper are closed, so the parent is the
            // nearest folder indented less. Under an entry, a child at 2 spaces takes data at 4,
            // and a line back at 2 goes to the entry.
            while (!open.empty() && open.back().first >= indent)
                open.pop_back();
            // A line other than an entry that starts at the margin has no folder to go under.
            if (open.empty() || indent == 0)
                throw std::runtime_error("items are indented below an entry");
            KesFolderImage& parent = *open.back().second;
            if (keyword == "data")
                parent.AddData(ParseValue(value, baseFolder));
            else if (keyword == "child")
                open.emplace_back(indent, &parent.AddChild(ParseValue(value, baseFolder)));
            else if (keyword == "unkeyed")
                open.emplace_back(indent, &parent.AddUnkeyed());
            else
                throw std::runtime_error("unknown line: " + keyword);
        } catch (const std::runtime_error& error) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + error.what());
        }
    }
    return image.Serialize();
}
