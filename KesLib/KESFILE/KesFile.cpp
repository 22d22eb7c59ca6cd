/*
 * Shared name and stat logic for every file class. IsSameFile first compares the names byte for
 * byte, then the size and time that each object's own GetSizeAndTime reports. The two stat helpers
 * keep size and time in iSize and iTime, where -1 means not yet known.
 */
#include "KesFile.h"

#include <cstring>

#include "KesCrt.h"

KesFile::KesFile(const KesString& name) : strName(name) {}

KesFile::~KesFile() = default;

int32_t KesFile::IsSameFile(KesFile& other) {
    if (strName.GetLength() != other.strName.GetLength())
        return 0;
    if (std::memcmp(static_cast<const char*>(strName), static_cast<const char*>(other.strName),
                    strName.GetLength()) != 0)
        return 0;
    int32_t size = 0, time = 0, otherSize = 0, otherTime = 0;
    // If either file cannot report its size and time, the two count as different files.
    if (!GetSizeAndTime(size, time) || !other.GetSizeAndTime(otherSize, otherTime))
        return 0;
    return size == otherSize && time == otherTime ? 1 : 0;
}

int32_t KesFile::StatSizeAndTime(int32_t& size, int32_t& time) {
    crt::StatInfo info{};
    if (crt::Stat(strName, &info) != 0)
        return 0;
    if (iTime == -1)
        iTime = info.mtime;
    if (iSize == -1)
        iSize = info.size;
    size = iSize;
    time = iTime;
    return 1;
}

bool KesFile::RecordStat() {
    crt::StatInfo info{};
    if (crt::Stat(strName, &info) != 0)
        return false;
    iSize = info.size;
    iTime = info.mtime;
    return true;
}
