/*
 * Prints the human-readable report: the container's slots and each slot's tree of children, the
 * description, the disks found and the archive's entries. Names are shown as UTF-8 whatever their
 * stored code page. A slot or child that cannot be opened is printed as damaged or unreadable and
 * skipped, so one bad part does not stop the rest of the report.
 */
#include "KesInfoReport.h"

#include <string>

#include "KesAnsiText.h"
#include "KesFileException.h"
#include "KesMachine.h"
#include "KesPackageFormat.h"
#include "KesZipEntryPath.h"
#include "KesZipListing.h"

namespace {

// These bound the walk over children, so a damaged or looping tree still ends: at most 8 levels
// deep and 1000 keys at each level.
constexpr int kMaxDepth = 8;
constexpr int kMaxChildren = 1000;

std::string Shown(const std::string& ansi) {
    return kes::machine::Utf8FromAnsi(ansi);
}

std::string Shown(const KesString& ansi) {
    return Shown(std::string(ansi, ansi.GetLength()));
}

// Reports the size of the entry currently open in the container; zero is shown as "no data".
std::string DataText(KesCompiledFile& container) {
    uint32_t size = 0;
    container.GetEntrySize(size);
    return size ? "data " + std::to_string(size) + " bytes" : "no data";
}

// All keys are gathered before any child is opened. A damaged iteration keeps the keys gathered
// before it, and those are still printed. The indent is depth * 2 + 2 spaces, so depth 1 gives 4.
void PrintChildren(std::FILE* out, KesCompiledFile& container, int depth) {
    if (depth > kMaxDepth)
        return;
    std::vector<uint32_t> keys;
    unsigned char key[4];
    try {
        for (bool more = container.FirstChildKey(key, 4); more && keys.size() < kMaxChildren;
             more = container.NextChildKey(key, 4))
            keys.push_back(KesGetLe32(key));
    } catch (const KesFileException&) {
        std::fprintf(out, "%*schildren: damaged\n", depth * 2 + 2, "");
    }
    for (const uint32_t value : keys) {
        KesPutLe32(key, value);
        // The key is printed byte by byte in its stored little-endian order: the value 0x01020304
        // prints as 04030201.
        std::fprintf(out, "%*schild %02x%02x%02x%02x: ", depth * 2 + 2, "", key[0], key[1], key[2],
                     key[3]);
        try {
            container.OpenEntry(key, 4, false, false, true);
        } catch (const KesFileException&) {
            std::fprintf(out, "damaged\n");
            continue;
        }
        std::fprintf(out, "%s\n", DataText(container).c_str());
        // Recursing before CloseEntry reads the grandchildren while their parent is still open.
        PrintChildren(out, container, depth + 1);
        container.CloseEntry();
    }
}

}  // namespace

void KesInfoPrintContainer(std::FILE* out, KesInfoPackage& package) {
    KesCompiledFile& container = package.Container();
    // The offset is file size minus 20 minus the region length: a 1000-byte file with a 900-byte
    // region shows offset 80.
    if (package.IsAppended())
        std::fprintf(
            out, "appended package: %u bytes at offset %llu\n", package.RegionLength(),
            static_cast<unsigned long long>(package.FileSize() - 20 - package.RegionLength()));
    else
        std::fprintf(out, "plain container: %llu bytes\n",
                     static_cast<unsigned long long>(package.FileSize()));
    std::fprintf(out, "container: %s signature, type INST, header value %u, %u slots\n",
                 container.IsCompressed() ? "compressed" : "uncompressed",
                 container.GetHeaderValue(), container.GetEntryCount());
    for (uint32_t index = 0; index < container.GetEntryCount(); ++index) {
        if (container.GetEntryOffset(index) == KesEmptySlot)
            continue;
        std::fprintf(out, "  entry %u: ", index);
        try {
            KesOpenPackageEntry(container, index);
        } catch (const KesFileFolderNotFoundException&) {
            std::fprintf(out, "unreadable (offset or key wrong)\n");
            continue;
        } catch (const KesFileException&) {
            std::fprintf(out, "damaged\n");
            continue;
        }
        std::fprintf(out, "%s\n", DataText(container).c_str());
        PrintChildren(out, container, 1);
        // CloseEntry is repeated until it returns false, leaving no entry open before the next
        // slot is opened.
        while (container.CloseEntry()) {
        }
    }
}

void KesInfoPrintDescription(std::FILE* out, const KesSetupDescription& description) {
    const KesSetupInfo& info = description.info;
    std::fprintf(out, "description:\n");
    std::fprintf(out, "  disks: %d\n", info.iDiskCount);
    std::fprintf(out, "  product: %s\n", Shown(info.strProductName).c_str());
    std::fprintf(out, "  destination: %s\n", Shown(info.strDestination).c_str());
    std::fprintf(out, "  reserved: %d, %d, \"%s\"\n", info.iReserved1, info.iReserved2,
                 Shown(info.strReserved).c_str());
    std::fprintf(out, "  files: %u\n", info.iFileCount);
    for (const KesSetupFile& file : description.files)
        std::fprintf(out, "    %-8s %-12s %s\n",
                     KesDestinationName(static_cast<uint32_t>(file.iDestination)).c_str(),
                     KesRoleName(static_cast<uint32_t>(file.iRole)).c_str(),
                     Shown(file.strName).c_str());
    const std::string main = description.MainFile();
    // An empty main file name is shown as "(none)".
    std::fprintf(out, "  main file: %s\n", main.empty() ? "(none)" : Shown(main).c_str());
    std::fprintf(out, "  kind: %s\n", description.IsAnimation() ? "animation" : "screensaver");
}

void KesInfoPrintDisks(std::FILE* out, const KesInfoDisks& disks) {
    std::fprintf(out, "disks:\n");
    for (const KesInfoPart& part : disks.parts)
        std::fprintf(out, "  disk %u: %llu bytes of data in %s\n", part.number,
                     static_cast<unsigned long long>(part.size),
                     part.path.filename().string().c_str());
}

// Names without the UTF-8 flag are converted from ANSI; flagged names that are valid UTF-8 are
// returned as they are.
std::string KesInfoShownName(const KesZipListing* listing, int32_t index) {
    const KesZipEntryFacts facts = KesZipFactsOf(listing, index);
    const std::string name = facts.meantName;
    if (!(facts.meantFlags & kKesZipUtf8NameFlag))
        return Shown(name);
    if (kes::kernel32::IsValidUtf8(name))
        return name;
    // A name flagged UTF-8 that is not: its bytes shown, not garbled.
    std::string shown;
    // Bytes of 0x80 and above are escaped and ASCII is kept: a byte 0xE9 shows as \xE9.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

void KesInfoPrintArchive(std::FILE* out, const KesZipListing* listing, uint64_t bytes) {
    const int32_t count = KesZipListingCount(listing);
    std::fprintf(out, "archive: %llu bytes, %d entries\n", static_cast<unsigned long long>(bytes),
                 count);
    std::fprintf(out, "  %-8s %10s %10s  %-8s  %-19s  %s\n", "method", "size", "packed", "crc-32",
                 "date", "name");
    for (int32_t i = 0; i < count; ++i) {
        const KesZipEntry& entry = listing->entries[i];
        const uint16_t method = KesZipFactsOf(listing, i).method;
        // Method 0 is shown as stored and 8 as deflated; any other number is shown as other.
        const char* shownMethod = method == 0 ? "stored" : method == 8 ? "deflated" : "other";
        // The crc column prints the bitwise complement of entry.checksum.
        std::fprintf(out, "  %-8s %10llu %10llu  %08x  %04d-%02d-%02d %02d:%02d:%02d  %s%s\n",
                     shownMethod, static_cast<unsigned long long>(entry.size),
                     static_cast<unsigned long long>(entry.compressedSize), ~entry.checksum,
                     entry.year, entry.month, entry.day, entry.hour, entry.minute, entry.second,
                     KesInfoShownName(listing, i).c_str(), entry.encrypted ? " (encrypted)" : "");
    }
}

// One name per line with no header, using the same escaping as the full listing.
void KesInfoPrintNames(std::FILE* out, const KesZipListing* listing) {
    for (int32_t i = 0; i < KesZipListingCount(listing); ++i)
        std::fprintf(out, "%s\n", KesInfoShownName(listing, i).c_str());
}
