/*
 * Reads the joined ZIP data through minizip with I/O functions taken from KesInfoJoinedData. The
 * constructor walks the central directory once, recording each entry's facts and its directory
 * position, then checks the count against the global record. Find matches entries by their
 * Windows-1252 form, letter case aside. Extract seeks back to a recorded position, streams the
 * entry through ReadCurrent into a temporary file, and renames that file over the target only when
 * both reading and writing succeeded. KesInfoShownName turns any stored name into displayable
 * UTF-8.
 */
#include "KesInfoArchive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "KesAnsiText.h"
#include "KesInfoJoinedData.h"
#include "KesMachine.h"
#include "KesToolProgress.h"
#include "KesZipEntryPath.h"

namespace {}  // namespace

std::string KesInfoShownName(const KesInfoEntry& entry) {
    // Bit 11 (0x0800) marks the name as UTF-8; without it, the name is converted from
    // Windows-1252.
    if (!(entry.flags & 0x0800))
        return kes::machine::Utf8FromAnsi(entry.name);
    if (kes::kernel32::IsValidUtf8(entry.name))
        return entry.name;
    // A name flagged UTF-8 that is not: its bytes shown, not garbled.
    std::string shown;
    for (const char c : entry.name) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII bytes pass through unchanged; every other byte becomes \xNN, so 0xE9 shows as
        // \xE9. The 8-byte buffer holds those four characters plus the terminator.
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

KesInfoArchive::KesInfoArchive(KesInfoJoinedData& data) : io(data.Functions()) {
    zip = unzOpen2_64("archive", &io);
    if (!zip)
        throw std::runtime_error(
            "the joined data is not a readable ZIP archive (no central "
            "directory at its end)");
    // Name and extra-field lengths are 16-bit fields, so 65536 bytes hold the largest either can
    // be.
    std::vector<char> name(65536);
    std::vector<uint8_t> extra(65536);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()),
                                    extra.data(), static_cast<uLong>(extra.size()), nullptr,
                                    0) != UNZ_OK)
            break;
        KesInfoEntry entry;
        // Stores the name as meant, deciding its encoding from the flags and the extra field, and
        // sets entry.flags' UTF-8 bit to match.
        KesZipMeantName({name.data(), info.size_filename}, static_cast<uint16_t>(info.flag),
                        extra.data(), info.size_file_extra, entry.name, entry.flags);
        entry.method = static_cast<uint16_t>(info.compression_method);
        entry.encrypted = (info.flag & 1) != 0;
        entry.compressedSize = info.compressed_size;
        entry.size = info.uncompressed_size;
        entry.crc = static_cast<uint32_t>(info.crc);
        entry.year = info.tmu_date.tm_year;
        // tm_mon counts from 0 and is shifted to 1–12; tm_year is kept as the full year, and
        // SetDate later subtracts 1900 from it.
        entry.month = info.tmu_date.tm_mon + 1;
        entry.day = info.tmu_date.tm_mday;
        entry.hour = info.tmu_date.tm_hour;
        entry.minute = info.tmu_date.tm_min;
        entry.second = info.tmu_date.tm_sec;
        // The position lets ReadCurrent return to this entry without walking the directory again.
        unzGetFilePos64(zip, &entry.position);
        entries.push_back(entry);
    }
    unz_global_info64 global{};
    // A walk that stopped early leaves fewer entries than the global record counts (say 3 of 5)
    // and is refused. unzClose is needed here because the destructor does not run when the
    // constructor throws.
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry != entries.size()) {
        unzClose(zip);
        throw std::runtime_error("the archive's directory is damaged");
    }
}

KesInfoArchive::~KesInfoArchive() {
    unzClose(zip);
}

const KesInfoEntry* KesInfoArchive::Find(const std::string& name) const {
    // By its Windows-1252 name, as the setup finds it: a UTF-8 name is
    // converted, one Windows-1252 cannot hold is found by no name.
    std::string ansi;
    for (const KesInfoEntry& entry : entries)
        if (KesZipAnsiName(entry.name.c_str(), static_cast<uint16_t>(entry.flags), ansi) &&
            KesZipSameName(ansi, name))
            return &entry;
    return nullptr;
}

template <class Sink>
std::string KesInfoArchive::ReadCurrent(const KesInfoEntry& entry, KesToolProgress& progress,
                                        Sink sink) {
    // Refused before anything is opened, since no password is given to minizip here.
    if (entry.encrypted)
        return KesInfoShownName(entry) + ": encrypted, cannot be read";
    // Only stored (0) and deflated (8) data can be read.
    if (entry.method != 0 && entry.method != Z_DEFLATED)
        return KesInfoShownName(entry) + ": compression method " + std::to_string(entry.method) +
               " is not supported";
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return KesInfoShownName(entry) + ": its local header is damaged";
    std::vector<char> block(65536);
    uint64_t done = 0;
    int got = 0;
    // unzReadCurrentFile gives the bytes read, 0 at the end, or a negative code on damage; the
    // loop stops on either, and got keeps which one ended it.
    while ((got = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()))) > 0) {
        sink(block.data(), static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
        progress.Show("checking " + KesInfoShownName(entry), done, entry.size);
    }
    // The entry is closed before the read is judged, so it is closed on every path; minizip
    // reports a CRC mismatch at close time.
    const int closed = unzCloseCurrentFile(zip);
    if (got < 0)
        return KesInfoShownName(entry) + ": its data is damaged";
    if (closed == UNZ_CRCERROR)
        return KesInfoShownName(entry) + ": CRC-32 mismatch";
    // Catches data that ran out before the directory's size, for example 900 bytes read where 1000
    // were declared.
    if (done != entry.size)
        return KesInfoShownName(entry) + ": size differs from the directory";
    return "";
}

namespace {

// The entry's date as the file's time, read as local time like the setup does.
bool SetDate(const std::filesystem::path& path, const KesInfoEntry& entry) {
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 2021-05-14 becomes tm_year 121 and
    // tm_mon 4. tm_isdst -1 lets mktime decide whether daylight time applied.
    local.tm_year = static_cast<int>(entry.year) - 1900;
    local.tm_mon = static_cast<int>(entry.month) - 1;
    local.tm_mday = static_cast<int>(entry.day);
    local.tm_hour = static_cast<int>(entry.hour);
    local.tm_min = static_cast<int>(entry.minute);
    local.tm_sec = static_cast<int>(entry.second);
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1))
        return true;  // no date worth keeping
    // Both the access time and the modification time get the entry's date.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace

void KesInfoArchive::Extract(const KesInfoEntry& entry, const std::filesystem::path& target,
                             KesToolProgress& progress) {
    std::filesystem::path temporary = target;
    temporary += ".kesinfo-tmp";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // never write through a link left there
    // The x mode makes fopen fail if the name exists again by now, instead of opening it.
    std::FILE* out = std::fopen(temporary.c_str(), "wbx");
    if (!out)
        throw KesInfoWriteError("cannot write " + temporary.string() + ": " + std::strerror(errno));
    int writeError = 0;
    const std::string fault =
        ReadCurrent(entry, progress, [out, &writeError](const char* data, size_t size) {
            if (!writeError && std::fwrite(data, 1, size, out) != size)
                writeError = errno;
        });
    if (std::fclose(out) != 0 && !writeError)
        writeError = errno;
    // The progress line is gone before any message can be printed.
    progress.Clear();
    // The date is set only on a complete file, and a failure there discards the file like a write
    // error.
    if (fault.empty() && !writeError && !SetDate(temporary, entry))
        writeError = errno;
    if (!fault.empty() || writeError) {
        std::filesystem::remove(temporary, ignored);
        // When reading and writing both failed, the read fault is the one reported.
        if (!fault.empty())
            throw std::runtime_error(fault);
        throw KesInfoWriteError("cannot write " + target.string() + ": " +
                                std::strerror(writeError));
    }
    // rename replaces the target in one step, so the target never holds a partial file.
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        std::filesystem::remove(temporary, ignored);
        throw KesInfoWriteError("cannot write " + target.string() + ": " + std::strerror(error));
    }
}
