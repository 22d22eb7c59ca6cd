// Keys exported as REGEDIT4 text, checked by reading the text back the way
// the registry editor reads it.
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "KesRegExport.h"
#include "KesRegistryTestSupport.h"

namespace {

using namespace std::string_literals;
using kes::registry::ExportRegedit4;
using kes::registry::KeyPath;
using kes::registry::ParseKeyPath;

// One value as read back from the exported text, compared field by field with what was set.
struct ParsedValue {
    std::string name;  // empty for the default value
    DWORD type = REG_NONE;
    std::string data;  // texts in UTF-8 with their terminator
    bool operator==(const ParsedValue&) const = default;
};

using ParsedKeys = std::vector<std::pair<std::string, std::vector<ParsedValue>>>;

// Reads a quoted text at pos, undoing the escapes; advances past the quote.
std::string ReadQuoted(const std::string& line, size_t& pos) {
    std::string text;
    EXPECT_EQ(line.at(pos), '"') << line;
    for (++pos; pos < line.size() && line[pos] != '"'; ++pos) {
        if (line[pos] == '\\')
            ++pos;
        text += line.at(pos);
    }
    // pos stood on the closing quote; this steps past it.
    ++pos;
    return text;
}

std::string ReadHexBytes(const std::string& list) {
    std::string bytes;
    std::istringstream in(list);
    std::string byte;
    // Reads comma-separated hex bytes; an empty list gives no bytes, as for "empty bin".
    while (std::getline(in, byte, ','))
        bytes += static_cast<char>(std::strtoul(byte.c_str(), nullptr, 16));
    return bytes;
}

ParsedValue ParseValueLine(const std::string& line) {
    ParsedValue value;
    size_t pos = 0;
    // The default value is written as "@=", so pos is put on its '='.
    if (line.rfind("@=", 0) == 0)
        pos = 1;
    else
        value.name = ReadQuoted(line, pos);
    EXPECT_EQ(line.at(pos), '=') << line;
    const std::string data = line.substr(pos + 1);
    // A quoted text reads as REG_SZ and gets back one terminator, which the quoted form does not
    // show.
    if (data.rfind('"', 0) == 0) {
        size_t at = 0;
        value.type = REG_SZ;
        value.data = ReadQuoted(data, at) + '\0';
        EXPECT_EQ(at, data.size()) << line;
    } else if (data.rfind("dword:", 0) == 0) {
        // "dword:" plus eight hex digits is 14 characters; the number is turned back into its four
        // bytes in host order.
        EXPECT_EQ(data.size(), 14u) << line;
        const auto number = static_cast<DWORD>(std::strtoul(data.c_str() + 6, nullptr, 16));
        value.type = REG_DWORD;
        value.data = std::string(reinterpret_cast<const char*>(&number), 4);
    } else if (data.rfind("hex:", 0) == 0) {
        value.type = REG_BINARY;
        value.data = ReadHexBytes(data.substr(4));
    } else {
        // Any other type is written as "hex(type):bytes" with the type in hex, and strtoul stops
        // at the ')'. Example: "hex(1234):7a" gives type 0x1234 and the byte 'z'.
        EXPECT_EQ(data.rfind("hex(", 0), 0u) << line;
        const size_t close = data.find("):");
        value.type = static_cast<DWORD>(std::strtoul(data.c_str() + 4, nullptr, 16));
        value.data = ReadHexBytes(data.substr(close + 2));
    }
    return value;
}

ParsedKeys ParseRegedit4(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    // The text starts with the REGEDIT4 line followed by one blank line.
    std::getline(in, line);
    EXPECT_EQ(line, "REGEDIT4");
    std::getline(in, line);
    EXPECT_EQ(line, "");
    ParsedKeys keys;
    // Each key is a bracketed line followed by its value lines and a blank line, which the inner
    // loop consumes before the next key's line is read.
    while (std::getline(in, line)) {
        EXPECT_TRUE(line.size() > 2 && line.front() == '[' && line.back() == ']') << line;
        keys.emplace_back(line.substr(1, line.size() - 2), std::vector<ParsedValue>{});
        while (std::getline(in, line) && !line.empty())
            keys.back().second.push_back(ParseValueLine(line));
    }
    return keys;
}

class RegistryExport : public KesTestMachine {
protected:
    // Parses the path as the registry editor names keys and exports that key together with the
    // keys below it.
    std::string Export(const std::string& path) {
        KeyPath key;
        EXPECT_TRUE(ParseKeyPath(path, key)) << path;
        std::string text;
        EXPECT_EQ(ExportRegedit4(key, text), ERROR_SUCCESS) << path;
        return text;
    }

    void Set(HKEY key, const char* name, DWORD type, const std::string& bytes) {
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
    }
};

TEST_F(RegistryExport, SmallKeyGivesExactlyTheRegeditText) {
    ScopedKey product;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\Foo", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &product.key, nullptr),
              ERROR_SUCCESS);
    Set(product.key, "DisplayName", REG_SZ, "Foo \"Deluxe\"\0"s);
    Set(product.key, "UninstallString", REG_SZ, "C:\\WINDOWS\\UNINST~1.EXE \"Foo\"\0"s);
    // The bytes 2A 01 00 00 read lowest first give 0x12a, which the export writes as eight hex
    // digits.
    Set(product.key, "Count", REG_DWORD, "\x2A\x01\0\0"s);
    ScopedKey sub;
    ASSERT_EQ(RegCreateKeyExA(product.key, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub.key,
                              nullptr),
              ERROR_SUCCESS);
    Set(sub.key, "", REG_SZ, "d\0"s);

    // The path is given in lower case, but the export spells each key as it was created. Quotes
    // and backslashes in texts are escaped, and every key block ends with a blank line.
    EXPECT_EQ(
        Export("HKLM\\software\\microsoft\\windows\\currentversion\\uninstall\\foo"),
        "REGEDIT4\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\Foo]\n"
        "\"DisplayName\"=\"Foo \\\"Deluxe\\\"\"\n"
        "\"UninstallString\"=\"C:\\\\WINDOWS\\\\UNINST~1.EXE \\\"Foo\\\"\"\n"
        "\"Count\"=dword:0000012a\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall\\Foo\\Sub]\n"
        "@=\"d\"\n"
        "\n");
}

TEST_F(RegistryExport, EveryKindOfValueReadsBack) {
    ScopedKey top;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Tricky \"Key\"", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &top.key, nullptr),
              ERROR_SUCCESS);
    Set(top.key, "back\\slash \"quoted\"", REG_SZ, "a\\b \"c\" \\\\\0"s);
    Set(top.key,
        "Gr\xFC\xDF"
        "e",
        REG_SZ, "\xE9t\xE9 \x80\0"s);
    Set(top.key, "", REG_SZ, "\0"s);
    Set(top.key, "max", REG_DWORD, "\xFF\xFF\xFF\xFF"s);
    // Two bytes have no dword: form, and the parser's only way to return REG_DWORD with two bytes
    // is the hex(4) form.
    Set(top.key, "short dword", REG_DWORD, "\x01\x02"s);
    Set(top.key, "bin", REG_BINARY, "\0\x7F\x80\xFF"s);
    Set(top.key, "empty bin", REG_BINARY, "");
    Set(top.key, "expand", REG_EXPAND_SZ, "%WINDIR%\\x\0"s);
    Set(top.key, "multi", REG_MULTI_SZ, "a\0b\0\0"s);
    // A line break or an inner null cannot survive the quoted form as this parser reads it, so
    // these values can match only when exported in hex with their type.
    Set(top.key, "two lines", REG_SZ, "one\ntwo\0"s);
    Set(top.key, "inner nul", REG_SZ, "a\0b\0"s);
    Set(top.key, "type 0x1234", 0x1234, "z");
    // Creating "c\\d" makes c with d below it, so the export holds five keys: the top key, A, b, c
    // and c\d.
    for (const char* name : {"b", "A", "c\\d"}) {
        ScopedKey sub;
        ASSERT_EQ(RegCreateKeyExA(top.key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub.key,
                                  nullptr),
                  ERROR_SUCCESS);
    }

    // The path differs in case from the stored key, and the export still finds it.
    const ParsedKeys keys = ParseRegedit4(Export("HKEY_CURRENT_USER\\tricky \"KEY\""));
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys[0].first, "HKEY_CURRENT_USER\\Tricky \"Key\"");
    // ANSI names and data read back as UTF-8; for example, the data byte 0x80 reads back as
    // U+20AC.
    const std::vector<ParsedValue> expected = {
        {"back\\slash \"quoted\"", REG_SZ, "a\\b \"c\" \\\\\0"s},
        {"Gr\u00FC\u00DFe", REG_SZ, "\u00E9t\u00E9 \u20AC\0"s},
        {"", REG_SZ, "\0"s},
        {"max", REG_DWORD, "\xFF\xFF\xFF\xFF"s},
        {"short dword", REG_DWORD, "\x01\x02"s},
        {"bin", REG_BINARY, "\0\x7F\x80\xFF"s},
        {"empty bin", REG_BINARY, ""},
        {"expand", REG_EXPAND_SZ, "%WINDIR%\\x\0"s},
        {"multi", REG_MULTI_SZ, "a\0b\0\0"s},
        {"two lines", REG_SZ, "one\ntwo\0"s},
        {"inner nul", REG_SZ, "a\0b\0"s},
        {"type 0x1234", 0x1234, "z"},
    };
    EXPECT_EQ(keys[0].second, expected);
    EXPECT_EQ(keys[1].first, "HKEY_CURRENT_USER\\Tricky \"Key\"\\A");
    // Subkeys come in name order without regard to case, each followed by its own subkeys: A
    // before b, and c\d right after c.
    EXPECT_EQ(keys[2].first, "HKEY_CURRENT_USER\\Tricky \"Key\"\\b");
    EXPECT_EQ(keys[3].first, "HKEY_CURRENT_USER\\Tricky \"Key\"\\c");
    EXPECT_EQ(keys[4].first, "HKEY_CURRENT_USER\\Tricky \"Key\"\\c\\d");
}

TEST_F(RegistryExport, MissingKeyIsReportedNotExported) {
    KeyPath key;
    ASSERT_TRUE(ParseKeyPath("HKLM\\SOFTWARE\\Absent", key));
    std::string text = "untouched";
    // A missing key gives ERROR_FILE_NOT_FOUND, and the output string keeps its old contents.
    EXPECT_EQ(ExportRegedit4(key, text), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(text, "untouched");
}

TEST_F(RegistryExport, WholeRootExports) {
    // Keys come depth first from the root; the test expects SOFTWARE, Microsoft, Windows and
    // CurrentVersion at indexes 1 to 4 on a fresh machine.
    const ParsedKeys keys = ParseRegedit4(Export("HKEY_LOCAL_MACHINE"));
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ(keys[0].first, "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(keys[4].first, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    EXPECT_EQ(keys[4].second,
              (std::vector<ParsedValue>{{"ProgramFilesDir", REG_SZ, "C:\\Program Files\0"s}}));
}

TEST(RegistryKeyPath, RootsInFullAndShortForm) {
    struct Case {
        const char* text;
        HKEY root;
        const char* rootName;
        const char* subKey;
    };
    // Roots match without regard to case in long or short form, and what follows the first
    // backslash is the subkey, empty when there is none.
    const Case cases[] = {
        {"HKLM\\SOFTWARE\\X", HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "SOFTWARE\\X"},
        {"hkey_local_machine\\A", HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "A"},
        {"HKCU", HKEY_CURRENT_USER, "HKEY_CURRENT_USER", ""},
        {"HKEY_CURRENT_USER\\Control Panel\\Desktop", HKEY_CURRENT_USER, "HKEY_CURRENT_USER",
         "Control Panel\\Desktop"},
        {"HKCR\\.scr", HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", ".scr"},
        {"HKU\\.DEFAULT", HKEY_USERS, "HKEY_USERS", ".DEFAULT"},
    };
    for (const Case& c : cases) {
        KeyPath path;
        ASSERT_TRUE(ParseKeyPath(c.text, path)) << c.text;
        EXPECT_EQ(path.root, c.root) << c.text;
        EXPECT_EQ(path.rootName, c.rootName);
        EXPECT_EQ(path.subKey, c.subKey);
    }
    KeyPath path;
    // These are refused: an empty text, a root followed by more letters, a path with no root, and
    // a leading backslash.
    for (const char* bad : {"", "HKLMX\\A", "SOFTWARE\\Microsoft", "\\HKLM"})
        EXPECT_FALSE(ParseKeyPath(bad, path)) << bad;
}

}  // namespace
