// The author's description of a product package, read from a manifest text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KesPackFile {
    std::string name;        // as the archive and the description store it (Windows-1252)
    std::string sourceName;  // the same name as written in the manifest (UTF-8)
    uint32_t destination = 0;
    uint32_t role = 0;
    int line = 0;  // of the manifest
};

struct KesPackDate {
    unsigned year = 1999, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

struct KesPackManifest {
    std::string productName;  // Windows-1252
    int productLine = 0;
    std::string destination;  // Windows-1252
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    std::string reserved;    // Windows-1252
    uint32_t diskCount = 0;  // 0 when diskSize decides
    uint64_t diskSize = 0;   // 0 when diskCount decides
    bool compressedSignature = false;
    bool storeOnly = false;
    KesPackDate date;
    std::vector<KesPackFile> files;
};

// Parses a manifest (UTF-8, a leading byte-order mark passed over);
// std::runtime_error names the file (as source), the line and the rule of
// the first fault, and, checked, every rule of descriptions the setup applies
// that the manifest breaks. Unchecked, texts and names are taken whatever the
// setup would make of them, for packages made wrong on purpose (raw
// containers).
KesPackManifest KesParseManifest(const std::string& text, const std::string& source,
                                 bool checked = true);
