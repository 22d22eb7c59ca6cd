/*
 * Assembles a whole PE image in memory from little-endian byte writes. VersionNode builds each
 * length-prefixed node of the version tree and patches in its length last. VersionResource nests
 * those nodes under a 52-byte fixed block, and ResourceSection wraps the result in a three-level
 * resource directory. KesBuildPeImage then writes the DOS header, the file and optional headers
 * and two section headers. After them come a .text section holding only the return-the-exit-code
 * instructions and the .rsrc section, each at a 0x200-aligned file offset and a 0x1000-aligned
 * address.
 */
#include "KesPeImage.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kHeaderOffset = 0x80;  // e_lfanew
constexpr uint32_t kTextRva = 0x1000;
constexpr uint32_t kRsrcRva = 0x2000;
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kLanguage = 0x0409;
constexpr uint16_t kCodePage = 0x04B0;

// Appends every value to data little-endian, lowest byte first.
class Bytes {
public:
    void U8(uint8_t v) { data.push_back(v); }
    void U16(uint16_t v) {
        U8(static_cast<uint8_t>(v));
        U8(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void U64(uint64_t v) {
        U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
    }
    // Exactly width bytes: the text, then zeros.
    void Text(const char* text, size_t width) {
        const size_t length = strnlen(text, width);
        for (size_t i = 0; i < width; ++i)
            U8(i < length ? static_cast<uint8_t>(text[i]) : 0);
    }
    // Each byte is zero-extended into one 16-bit unit, and a 16-bit zero ends the string.
    void Wide(const std::string& text) {
        for (char c : text)
            U16(static_cast<uint8_t>(c));
        U16(0);
    }
    void Append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
    }
    // Alignment counts from the start of this buffer, so a node's parts line up with the node's
    // own start.
    void PadTo(size_t alignment) {
        while (data.size() % alignment)
            U8(0);
    }
    // Overwrites two bytes that were already written; at + 1 must lie inside data.
    void SetU16(size_t at, uint16_t v) {
        data[at] = static_cast<uint8_t>(v);
        data[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    size_t Size() const { return data.size(); }

    std::vector<uint8_t> data;
};

// Rounds up to a multiple, so AlignUp(0x1234, 0x200) is 0x1400 and 0 stays 0.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// One node of the version tree: length, value length, type, key, value, children,
// each part starting on a 4-byte boundary of the block.
std::vector<uint8_t> VersionNode(const std::string& key, uint16_t type, uint16_t valueLength,
                                 const std::vector<uint8_t>& value,
                                 const std::vector<std::vector<uint8_t>>& children) {
    Bytes node;
    // A length placeholder, patched at the end once all parts are in.
    node.U16(0);
    node.U16(valueLength);
    node.U16(type);
    node.Wide(key);
    node.PadTo(4);
    node.Append(value);
    for (const auto& child : children) {
        node.PadTo(4);
        node.Append(child);
    }
    // The length covers everything written here but not the padding a parent adds before the next
    // sibling, and it is cut to 16 bits.
    node.SetU16(0, static_cast<uint16_t>(node.Size()));
    return node.data;
}

std::vector<uint8_t> StringNode(const std::string& key, const std::string& text) {
    Bytes value;
    value.Wide(text);
    return VersionNode(key, 1, static_cast<uint16_t>(text.size() + 1), value.data, {});
}

std::vector<uint8_t> VersionResource(const KesPeOptions& options) {
    const auto& v = options.version;
    // Major and minor share the high word, so version 1.2.3.65535 gives ms 0x00010002 and ls
    // 0x0003FFFF.
    const uint32_t ms = static_cast<uint32_t>(v[0]) << 16 | v[1];
    const uint32_t ls = static_cast<uint32_t>(v[2]) << 16 | v[3];
    Bytes fixed;
    // These are the 13 fields of the fixed file information (52 bytes): signature, structure
    // version, file version, product version from the same numbers, flags mask, flags, operating
    // system, file type, subtype and a zero date.
    for (uint32_t field :
         {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0x00040004u, 1u, 0u, 0u, 0u})
        fixed.U32(field);

    // The longest text, four times 65535, is 23 characters and fits.
    char versionText[32];
    std::snprintf(versionText, sizeof versionText, "%u.%u.%u.%u", v[0], v[1], v[2], v[3]);
    char tableKey[16];
    // The string table key is the language and code page as eight hex digits, here "040904B0".
    std::snprintf(tableKey, sizeof tableKey, "%04X%04X", kLanguage, kCodePage);
    const auto table = VersionNode(
        tableKey, 1, 0, {},
        {StringNode("FileDescription", options.description), StringNode("FileVersion", versionText),
         StringNode("ProductVersion", versionText)});
    const auto strings = VersionNode("StringFileInfo", 1, 0, {}, {table});

    Bytes translation;
    translation.U16(kLanguage);
    translation.U16(kCodePage);
    // Type 0 marks binary data, here four bytes of language then code page; the text nodes use
    // type 1.
    const auto var = VersionNode("Translation", 0, 4, translation.data, {});
    const auto vars = VersionNode("VarFileInfo", 1, 0, {}, {var});

    return VersionNode("VS_VERSION_INFO", 0, static_cast<uint16_t>(fixed.Size()), fixed.data,
                       {strings, vars});
}

// The resource section: type 16, name 1, language 0x0409, then the data.
std::vector<uint8_t> ResourceSection(const std::vector<uint8_t>& version) {
    Bytes rsrc;
    // Each directory is a 16-byte header plus one 8-byte id entry, 24 bytes in all. target is an
    // offset from the section start, with the high bit set when it points at another directory.
    auto directory = [&](uint16_t id, uint32_t target, bool subdirectory) {
        rsrc.U32(0);  // characteristics
        rsrc.U32(0);  // time stamp
        rsrc.U16(0);  // major version
        rsrc.U16(0);  // minor version
        rsrc.U16(0);  // named entries
        rsrc.U16(1);  // id entries
        rsrc.U32(id);
        rsrc.U32(subdirectory ? (0x80000000u | target) : target);
    };
    // The type directory at 0 leads to the name directory at 24, then to the language directory at
    // 48, then to the data entry at 72, whose 16 bytes put the version data at 88.
    directory(kRtVersion, 24, true);
    directory(1, 48, true);
    directory(kLanguage, 72, false);
    // The directory offsets are section-relative, but the data entry holds an RVA, so it adds the
    // section's address.
    rsrc.U32(kRsrcRva + 88);  // data RVA
    rsrc.U32(static_cast<uint32_t>(version.size()));
    rsrc.U32(0);  // code page
    rsrc.U32(0);  // reserved
    rsrc.Append(version);
    return rsrc.data;
}

// Writes one 40-byte section header; the name is cut or zero-filled to 8 bytes.
void SectionHeader(Bytes& out, const char* name, uint32_t virtualSize, uint32_t rva,
                   uint32_t rawSize, uint32_t rawOffset, uint32_t characteristics) {
    out.Text(name, 8);
    out.U32(virtualSize);
    out.U32(rva);
    out.U32(rawSize);
    out.U32(rawOffset);
    out.U32(0);  // relocations
    out.U32(0);  // line numbers
    out.U16(0);
    out.U16(0);
    out.U32(characteristics);
}

}  // namespace

std::vector<uint8_t> KesBuildPeImage(const KesPeOptions& options) {
    const bool wide = options.machine == KesPeMachine::Amd64;
    const uint32_t exitCode = options.exitCode;
    // These encodings mean the same in 32-bit and 64-bit mode, so one body serves both machines.
    const std::vector<uint8_t> code =
        exitCode == 0 ? std::vector<uint8_t>{0x31, 0xC0, 0xC3}  // xor eax, eax; ret
                      : std::vector<uint8_t>{0xB8,              // mov eax, exitCode; ret
                                             static_cast<uint8_t>(exitCode),
                                             static_cast<uint8_t>(exitCode >> 8),
                                             static_cast<uint8_t>(exitCode >> 16),
                                             static_cast<uint8_t>(exitCode >> 24), 0xC3};
    const auto rsrc = ResourceSection(VersionResource(options));
    // For example, a 0x300-byte resource takes 0x400 bytes of file, and the image ends at 0x2000 +
    // 0x1000 = 0x3000.
    const uint32_t rsrcRaw = AlignUp(static_cast<uint32_t>(rsrc.size()), kFileAlignment);
    const uint32_t imageSize =
        kRsrcRva + AlignUp(static_cast<uint32_t>(rsrc.size()), kSectionAlignment);

    Bytes out;
    out.U16(0x5A4D);  // "MZ"
    // e_lfanew sits at 0x3C and points to the PE signature at 0x80.
    out.PadTo(0x3C);
    out.U32(kHeaderOffset);
    out.PadTo(kHeaderOffset);

    out.U32(0x00004550);  // "PE\0\0"
    out.U16(wide ? 0x8664 : 0x014C);
    out.U16(2);  // sections
    out.U32(0);  // time stamp
    out.U32(0);  // symbol table
    out.U32(0);  // symbols
    // The optional header size grows in PE32+ because the four stack and heap fields widen by 4
    // bytes each: 224 + 16 = 240.
    out.U16(wide ? 240 : 224);
    out.U16(wide ? 0x0022 : 0x0102);  // executable; large-address-aware or 32-bit machine

    // Optional header magic: 0x10B for PE32, 0x20B for PE32+.
    out.U16(wide ? 0x020B : 0x010B);
    out.U8(1);  // linker version
    out.U8(0);
    out.U32(kFileAlignment);  // size of code
    out.U32(rsrcRaw);         // size of initialised data
    out.U32(0);
    out.U32(kTextRva);  // entry point
    out.U32(kTextRva);  // base of code
    // PE32+ has no base-of-data field; its 8-byte image base fills the room of base of data plus
    // the 4-byte base.
    if (wide) {
        out.U64(0x140000000ull);
    } else {
        out.U32(kRsrcRva);  // base of data
        out.U32(0x00400000u);
    }
    out.U32(kSectionAlignment);
    out.U32(kFileAlignment);
    out.U16(4);  // operating system version
    out.U16(0);
    out.U16(options.version[0]);  // image version
    out.U16(options.version[1]);
    out.U16(4);  // subsystem version
    out.U16(0);
    out.U32(0);
    out.U32(imageSize);
    // All headers end before 0x200: 0x80 + 4 + 20 + 240 + 2 * 40 is 472 bytes at most.
    out.U32(kFileAlignment);  // size of headers
    out.U32(0);               // checksum
    out.U16(2);               // Windows GUI
    out.U16(0);
    // Stack reserve and commit, then heap reserve and commit, each 8 bytes in PE32+ and 4 in PE32.
    for (uint64_t size : {0x100000ull, 0x1000ull, 0x100000ull, 0x1000ull}) {
        if (wide)
            out.U64(size);
        else
            out.U32(static_cast<uint32_t>(size));
    }
    out.U32(0);   // loader flags
    out.U32(16);  // data directories
    for (int i = 0; i < 16; ++i) {
        // Directory 2 is the resource table; every other directory stays empty.
        out.U32(i == 2 ? kRsrcRva : 0);
        out.U32(i == 2 ? static_cast<uint32_t>(rsrc.size()) : 0);
    }

    // .text is code that can be executed and read. Its virtual size is the few code bytes, yet it
    // takes a whole 0x200 of file at offset 0x200.
    SectionHeader(out, ".text", static_cast<uint32_t>(code.size()), kTextRva, kFileAlignment,
                  kFileAlignment, 0x60000020u);
    // .rsrc is initialised, readable data at file offset 0x400.
    SectionHeader(out, ".rsrc", static_cast<uint32_t>(rsrc.size()), kRsrcRva, rsrcRaw,
                  2 * kFileAlignment, 0x40000040u);
    out.PadTo(kFileAlignment);
    out.Append(code);
    out.PadTo(kFileAlignment);
    out.Append(rsrc);
    // Padding at the end ensures the file holds all rsrcRaw bytes that the .rsrc header promises.
    out.PadTo(kFileAlignment);
    return out.data;
}
