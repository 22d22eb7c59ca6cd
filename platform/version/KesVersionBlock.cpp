/*
 * Builds and searches the block that the ANSI version calls hand out. The raw resource is a tree
 * of nodes, each with a 6-byte header (length, value length, type), a NUL-terminated UTF-16 key,
 * then a 4-byte-aligned value and children. KesFillVersionBlock copies the raw bytes and walks the
 * tree, writing a Windows-1252 copy of every text value into the zeroed area after them.
 * KesFindVersionValue walks the same tree one path key at a time and returns either that ANSI copy
 * or the raw value bytes. ReadNode is where both walks check a node's bounds before using it.
 */
#include "KesVersionBlock.h"

#include <cstring>
#include <string>

namespace {

constexpr uint16_t kTextType = 1;
constexpr uint32_t kFixedSignature = 0xFEEF04BDu;
constexpr size_t kFixedSize = 52;

// Little-endian 16-bit read, independent of host byte order and alignment.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Rounds up to a multiple of 4: 5 becomes 8, 8 stays 8.
size_t Align4(size_t offset) {
    return (offset + 3) & ~static_cast<size_t>(3);
}

// Windows-1252 for the code points 0x80 to 0x9F; 0 where the code page has a hole.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Units below 0x80 and from 0xA0 to 0xFF map to themselves; others are looked up in kHighControls,
// so U+20AC becomes 0x80, and anything else, 0x80 to 0x9F included, gives '?'. The table's zero
// holes never match, because unit 0 returns earlier.
char AnsiOf(uint16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == unit)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Folds ASCII letters only, so A to Z compare without case while é and É stay distinct.
char FoldAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// One node of the tree, its parts located within [offset, offset + length).
struct Node {
    size_t offset = 0;
    size_t length = 0;
    size_t keyOffset = 0;
    size_t keyUnits = 0;  // without the terminator
    size_t valueOffset = 0;
    size_t valueBytes = 0;
    uint16_t valueLength = 0;
    uint16_t type = 0;
    size_t childrenOffset = 0;
};

// Reads the node at offset, which must fit before limit.
bool ReadNode(const uint8_t* block, size_t offset, size_t limit, Node& node) {
    // A length below 6 is refused, since the child loops advance by it and would never move on.
    if (offset + 6 > limit)
        return false;
    node.offset = offset;
    node.length = U16(block + offset);
    node.valueLength = U16(block + offset + 2);
    node.type = U16(block + offset + 4);
    if (node.length < 6 || node.length > limit - offset)
        return false;
    const size_t end = offset + node.length;
    node.keyOffset = offset + 6;
    size_t p = node.keyOffset;
    // Looks for the key's zero unit without leaving the node; a key with no terminator fails the
    // node.
    while (p + 2 <= end && U16(block + p) != 0)
        p += 2;
    if (p + 2 > end)
        return false;
    // Example: a node at 0 with a 15-unit key has its terminator at 36 and its value at Align4(38)
    // = 40; a 52-byte non-text value puts the children at Align4(92) = 92.
    node.keyUnits = (p - node.keyOffset) / 2;
    node.valueOffset = Align4(p + 2);
    // Text lengths count UTF-16 units, terminator included, so their byte size is twice
    // valueLength; other types count bytes.
    node.valueBytes =
        node.type == kTextType ? static_cast<size_t>(node.valueLength) * 2 : node.valueLength;
    // A key that ends the node leaves no room for alignment; clamping to the end still accepts an
    // empty value.
    if (node.valueOffset > end)
        node.valueOffset = end;
    if (node.valueBytes > end - node.valueOffset)
        return false;
    node.childrenOffset = Align4(node.valueOffset + node.valueBytes);
    return true;
}

// Length first, then each unit converted as AnsiOf does and folded, so "040904b0" matches a stored
// "040904B0".
bool KeyMatches(const uint8_t* block, const Node& node, const char* key, size_t keyLength) {
    if (node.keyUnits != keyLength)
        return false;
    for (size_t i = 0; i < keyLength; ++i)
        if (FoldAscii(AnsiOf(U16(block + node.keyOffset + 2 * i))) != FoldAscii(key[i]))
            return false;
    return true;
}

size_t RawLength(const uint8_t* block) {
    return U16(block);
}

// Where the ANSI copy of a text value starting at valueOffset lives.
size_t AnsiOffset(size_t rawLength, size_t valueOffset) {
    return Align4(rawLength) + valueOffset / 2;
}

// Real version trees are four levels deep; a hostile one must not exhaust the stack.
constexpr int kMaxDepth = 8;

// Depth first; the last copied byte is replaced by a terminator. A damaged child or the depth
// limit ends only that node's loop, and copies already made stay.
void CopyTexts(const uint8_t* raw, size_t rawLength, const Node& node, uint8_t* out, int depth) {
    if (node.type == kTextType && node.valueBytes > 0) {
        char* ansi = reinterpret_cast<char*>(out + AnsiOffset(rawLength, node.valueOffset));
        for (size_t i = 0; i < node.valueLength; ++i)
            ansi[i] = AnsiOf(U16(raw + node.valueOffset + 2 * i));
        ansi[node.valueLength - 1] = '\0';
    }
    Node child;
    for (size_t at = node.childrenOffset; at < node.offset + node.length;
         at = Align4(at + child.length)) {
        if (depth == kMaxDepth || !ReadNode(raw, at, node.offset + node.length, child))
            return;
        CopyTexts(raw, rawLength, child, out, depth + 1);
    }
}

}  // namespace

// A 402-byte resource needs Align4(402) = 404, plus 202 for the ANSI copies, plus 4: 610 bytes.
DWORD KesVersionBlockSize(size_t rawLength) {
    return static_cast<DWORD>(Align4(rawLength) + Align4(rawLength) / 2 + 4);
}

void KesFillVersionBlock(const std::vector<uint8_t>& raw, uint8_t* out) {
    // Zeroing first leaves padding, and any text CopyTexts never reaches, reading as empty
    // strings.
    std::memset(out, 0, KesVersionBlockSize(raw.size()));
    std::memcpy(out, raw.data(), raw.size());
    Node root;
    if (ReadNode(raw.data(), 0, raw.size(), root))
        CopyTexts(raw.data(), raw.size(), root, out, 0);
}

bool KesFindVersionValue(const uint8_t* block, const char* subBlock, const void** value,
                         UINT* length) {
    const size_t rawLength = RawLength(block);
    Node node;
    if (!ReadNode(block, 0, rawLength, node))
        return false;
    // A null sub-block is the empty path, which names the root.
    const char* path = subBlock ? subBlock : "";
    while (*path) {
        // Runs of backslashes are skipped, so "\", "" and "\\\\VarFileInfo" all work, and a
        // trailing backslash ends the path.
        while (*path == '\\')
            ++path;
        if (!*path)
            break;
        const char* keyEnd = std::strchr(path, '\\');
        const size_t keyLength = keyEnd ? static_cast<size_t>(keyEnd - path) : std::strlen(path);
        Node child;
        bool found = false;
        // Only direct children are searched and the first match wins; a child failing its checks
        // ends the whole search rather than being skipped.
        for (size_t at = node.childrenOffset; at < node.offset + node.length;
             at = Align4(at + child.length)) {
            if (!ReadNode(block, at, node.offset + node.length, child))
                return false;
            if (KeyMatches(block, child, path, keyLength)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
        node = child;
        path += keyLength;
    }
    if (node.valueBytes == 0)
        return false;
    // Offset 0 can only be the root, because every child starts at or after the root's children
    // offset, which is at least 8.
    if (node.offset == 0) {
        // The root value is the fixed file information.
        uint32_t signature;
        std::memcpy(&signature, block + node.valueOffset, sizeof signature);
        if (node.valueBytes < kFixedSize || signature != kFixedSignature)
            return false;
    }
    // Texts point into the ANSI area with their length in characters, terminator included; other
    // values report bytes, e.g. 4 for a Translation pair.
    if (node.type == kTextType) {
        *value = block + AnsiOffset(rawLength, node.valueOffset);
        *length = node.valueLength;
    } else {
        *value = block + node.valueOffset;
        *length = static_cast<UINT>(node.valueBytes);
    }
    return true;
}
