#include "KesInfoArchive.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "KesToolProgress.h"
#include "KesInfoMemoryZip.h"

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

KesInfoArchive::KesInfoArchive(KesBytes& bytes) : io(KesInfoMemoryIo(bytes)) {
    zip = unzOpen2("archive", &io);
    if (!zip)
        throw std::runtime_error("the joined data is not a readable ZIP archive");
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info info{};
        std::vector<char> name(65536);
        if (unzGetCurrentFileInfo(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr,
                                  0, nullptr, 0) != UNZ_OK)
            break;
        KesInfoEntry entry;
        entry.name.assign(name.data(), info.size_filename);
        entry.method = static_cast<uint16_t>(info.compression_method);
        entry.encrypted = (info.flag & 1) != 0;
        entry.compressedSize = info.compressed_size;
        entry.size = info.uncompressed_size;
        entry.crc = static_cast<uint32_t>(info.crc);
        entry.year = info.tmu_date.tm_year;
        entry.month = info.tmu_date.tm_mon + 1;
        entry.day = info.tmu_date.tm_mday;
        entry.hour = info.tmu_date.tm_hour;
        entry.minute = info.tmu_date.tm_min;
        entry.second = info.tmu_date.tm_sec;
        unzGetFilePos(zip, &entry.position);
        entries.push_back(entry);
    }
    unz_global_info global{};
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK || global.number_entry != entries.size()) {
        unzClose(zip);
        throw std::runtime_error("the archive's directory is damaged");
    }
}

KesInfoArchive::~KesInfoArchive() {
    unzClose(zip);
}

const KesInfoEntry* KesInfoArchive::Find(const std::string& name) const {
    for (const KesInfoEntry& entry : entries)
        if (EqualNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

template <class Sink>
std::string KesInfoArchive::ReadCurrent(const KesInfoEntry& entry, KesToolProgress& progress,
                                        Sink sink) {
    if (entry.encrypted)
        return entry.name + ": encrypted, cannot be read";
    if (entry.method != 0 && entry.method != Z_DEFLATED)
        return entry.name + ": compression method " + std::to_string(entry.method) +
               " is not supported";
    unz_file_pos position = entry.position;
    if (unzGoToFilePos(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return entry.name + ": its local header is damaged";
    std::vector<char> block(65536);
    uint64_t done = 0;
    int got = 0;
    while ((got = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()))) > 0) {
        sink(block.data(), static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
        progress.Show("checking " + entry.name, done, entry.size);
    }
    const int closed = unzCloseCurrentFile(zip);
    if (got < 0)
        return entry.name + ": its data is damaged";
    if (closed == UNZ_CRCERROR)
        return entry.name + ": CRC-32 mismatch";
    if (done != entry.size)
        return entry.name + ": size differs from the directory";
    return "";
}

std::vector<std::string> KesInfoArchive::Test(KesToolProgress& progress) {
    std::vector<std::string> faults;
    for (const KesInfoEntry& entry : entries) {
        const std::string fault = ReadCurrent(entry, progress, [](const char*, size_t) {});
        if (!fault.empty())
            faults.push_back(fault);
    }
    progress.Clear();
    return faults;
}

void KesInfoArchive::Extract(const KesInfoEntry& entry, const std::filesystem::path& target,
                             KesToolProgress& progress) {
    std::filesystem::path temporary = target;
    temporary += ".kesinfo-tmp";
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);  // never write through a link left there
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + temporary.string());
    const std::string fault = ReadCurrent(entry, progress, [&out](const char* data, size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
    });
    out.close();
    progress.Clear();
    if (!fault.empty() || !out) {
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error(fault.empty() ? "cannot write " + target.string() : fault);
    }
    std::filesystem::rename(temporary, target);
}
