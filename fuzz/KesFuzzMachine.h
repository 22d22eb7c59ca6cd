// The scratch machine of the targets that install: files may go below
// kTarget only, and the temporary archive is kArchive. Everything else under
// the fuzz root (the rest of the machine, and a sentinel beside it, outside
// the machine) must stay as it was, and no link may appear anywhere; a breach
// aborts the run.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class KesFuzzMachine {
public:
    static constexpr const char* kTarget = "C:\\Target\\Deep";
    static constexpr const char* kArchive = "C:\\WINDOWS\\TEMP\\KST1.tmp";

    // Makes the machine and the sentinel, and remembers how they stand.
    KesFuzzMachine();

    // Aborts unless the target holds no file at all (after an extraction that
    // failed: no damaged file under its final name, no temporary one).
    void ExpectNoFile() const;
    // Aborts on a change outside the target, a link, or a temporary file of
    // the extractor left in the target; then empties the target.
    void CheckAndClear() const;
    // Takes each name out of the archive into the target as the setup does,
    // in the order announced first, checking after each.
    void ExtractEach(const char* archive, const std::vector<std::string>& names,
                     bool stripPaths) const;

private:
    // Kind, size and time of each path under the root outside the target.
    std::map<std::string, std::string> Survey() const;

    std::filesystem::path target;
    std::filesystem::path archive;
    std::map<std::string, std::string> expected;
};
