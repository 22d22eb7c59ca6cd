// kespe's output read back by an independent PE reader (binutils' objdump).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns all of the command's standard output; the exit status is dropped, and a failed popen
// gives "".
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    pclose(pipe);
    return output;
}

std::string Kespe() {
    // The tool is looked up under KES_BUILD_DIR, or under the working folder when that is unset.
    const char* build = std::getenv("KES_BUILD_DIR");
    return std::string(build ? build : ".") + "/tools/kespe/kespe";
}

// The bytes of the .rsrc section from objdump's hex dump.
std::vector<uint8_t> ResourceBytes(const fs::path& image) {
    std::istringstream dump(RunCommand("objdump -s -j .rsrc '" + image.string() + "'"));
    std::vector<uint8_t> bytes;
    std::string line;
    while (std::getline(dump, line)) {
        std::istringstream words(line);
        std::string address;
        // Only dump lines start with a word of lowercase hex digits, the address; headings such as
        // "Contents of section" are skipped.
        if (!(words >> address) ||
            address.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        for (int group = 0; group < 4; ++group) {
            std::string hex;
            // Each line holds at most four groups of eight hex digits, and the first word that is
            // not one, such as the ASCII column, ends the line.
            if (!(words >> hex) || hex.size() != 8 ||
                hex.find_first_not_of("0123456789abcdef") != std::string::npos)
                break;
            for (size_t i = 0; i < 8; i += 2)
                bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
        }
    }
    return bytes;
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    // Reads little-endian. The top byte is cast so the shift by 24 stays unsigned instead of
    // reaching int's sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class KespeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without objdump nothing can be read back, so every test skips.
        if (std::system("objdump --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "objdump is not installed";
        std::string pattern = (fs::temp_directory_path() / "kespe-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the folder, which TearDown removes.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

}  // namespace

TEST_F(KespeTest, WritesImagesThatObjdumpReadsWithTheirVersion) {
    struct Case {
        const char* machine;
        const char* format;
        const char* magic;
    };
    for (const Case& c :
         {Case{"i386", "pei-i386", "(PE32)"}, Case{"amd64", "pei-x86-64", "(PE32+)"}}) {
        SCOPED_TRACE(c.machine);
        const fs::path image = folder / (std::string(c.machine) + ".exe");
        ASSERT_EQ(std::system((Kespe() + " --version 1.2.3.65535 --machine " + c.machine + " '" +
                               image.string() + "'")
                                  .c_str()),
                  0);
        const std::string headers = RunCommand("objdump -p '" + image.string() + "'");
        EXPECT_NE(headers.find(std::string("file format ") + c.format), std::string::npos)
            << headers;
        EXPECT_NE(headers.find(c.magic), std::string::npos);
        // 0x10 is resource type 16, the type ResourceSection writes for the version.
        EXPECT_NE(headers.find("Entry: ID: 0x000010"), std::string::npos)
            << "no version resource type";

        const auto rsrc = ResourceBytes(image);
        size_t at = 0;
        // The fixed information starts 4-aligned within the section, so stepping by 4 finds its
        // signature.
        while (at + 16 <= rsrc.size() && U32(rsrc, at) != 0xFEEF04BDu)
            at += 4;
        ASSERT_LE(at + 16, rsrc.size()) << "no fixed file information";
        // Offsets 8 and 12 hold the file version, and 1.2.3.65535 packs to 0x00010002 and
        // 0x0003FFFF.
        EXPECT_EQ(U32(rsrc, at + 8), 0x00010002u);
        EXPECT_EQ(U32(rsrc, at + 12), 0x0003FFFFu);
    }
}

TEST_F(KespeTest, RefusesBadArguments) {
    const std::string out = " '" + (folder / "x.exe").string() + "' 2>/dev/null";
    // These are a three-part version, a part over 65535, an unknown machine and no version at all,
    // and each must fail.
    for (const char* arguments : {"--version 1.2.3", "--version 1.2.3.65536",
                                  "--version 1.0.0.0 --machine arm", "--machine i386"}) {
        SCOPED_TRACE(arguments);
        EXPECT_NE(std::system((Kespe() + " " + arguments + out).c_str()), 0);
    }
    // Refused runs must not have created the output.
    EXPECT_FALSE(fs::exists(folder / "x.exe"));
}
