// Installed files that wait for their names, with their uninstall values.
// Land commits the values in one change of the registry and only then names
// the files, in order: however a run ends, every file under its name has its
// value. A value whose file never got its name costs an uninstall nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KesString.h"
#include "KesWindows.h"
#include "KesZipWrittenEntry.h"

class KesFileGroup {
public:
    // priorValues, when not null, reads the product key as it was before
    // (the key was there already); the group closes it.
    KesFileGroup(HKEY productKey, HKEY priorValues);
    ~KesFileGroup();
    KesFileGroup(const KesFileGroup&) = delete;
    KesFileGroup& operator=(const KesFileGroup&) = delete;

    // Only a file whose path will end in an 8.3 name may join (KesIsShortName):
    // its short path is known before it has its name.
    static bool MayJoin(const char* installedPath);

    // Adds the file of the entry name, written whole, that lands at
    // installedPath, with its value valueName. False, and the file dropped
    // unnamed, when no value can name it (its short path is not to be had
    // or too long for the platform).
    bool Add(KesZipWrittenEntry file, const char* name, const KesString& valueName,
             const KesString& installedPath);
    // Enough waits that it should land now.
    bool IsFull() const;

    // Commits the values, then names the files in order. When a file cannot
    // take its name, its value and those after it are taken back (as they
    // were before, when the key held them already), the files after it
    // dropped, and its entry's name goes to failedName: false.
    bool Land(KesString& failedName);
    // The last Land failed because the registry took no value: no file of
    // the group was named.
    bool Unrecorded() const { return bUnrecorded; }

private:
    struct PriorValue {
        DWORD type = REG_NONE;
        std::string bytes;
    };
    struct Member {
        KesZipWrittenEntry file;
        KesString name;
        KesString valueName;
        KesString data;
        std::optional<PriorValue> prior;  // the value before, if any
    };

    // Puts the values of the members from first on back as they were.
    void TakeBack(const std::vector<Member>& landing, size_t first);

    // The short path of a folder: files of a group mostly share one.
    KesString ShortFolderPath(const KesString& folder);

    HKEY hProductKey;
    // A value taken back is put back as it was, when it was there.
    HKEY hPriorValues;
    std::vector<Member> members;
    int64_t waitingBytes = 0;
    KesString strLastFolder;
    KesString strLastShortFolder;
    bool bUnrecorded = false;
};
