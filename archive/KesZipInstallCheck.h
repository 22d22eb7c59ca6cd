// Whether the setup would install the named files from an archive: the one
// check behind kespack and kesinfo --test. The archive is listed by the
// setup's own reader, each name is looked up as the setup looks it up (the
// first entry of that name, ASCII letters folded) and each entry found is read
// as its extraction reads it (name rules, method, sizes, CRC-32), writing
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct KesZipInstallCheck {
    bool listed = false;  // the reader lists the archive at all
    // Windows-1252, "NAME: why": one for each name the setup would not
    // install whole, in the order of the names.
    std::vector<std::string> faults;
    // The same for entries no name takes, which the setup never reads.
    std::vector<std::string> unnamedFaults;
};

// done and total count compressed bytes.
using KesZipCheckProgress = std::function<void(uint64_t done, uint64_t total)>;

// readerPath: the archive as the platform's file calls take it. names:
// Windows-1252, as the description holds them. With readData false only the
// names are looked up; with readUnnamed the entries no name takes are read too.
KesZipInstallCheck KesZipCheckInstall(const char* readerPath, const std::vector<std::string>& names,
                                      bool readData, bool readUnnamed,
                                      const KesZipCheckProgress& progress);

// The text of a listing refusal, for the tools' reports.
extern const char* const kKesZipUnlistedText;
