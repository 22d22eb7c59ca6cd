/*
 * Collects extracted files into groups that are recorded in the registry and then landed together.
 * Add builds each file's registry data from the short form of its folder plus its name, and saves
 * any value it will overwrite. IsFull tells the caller when 64 files or 1 MiB are waiting. Land
 * writes all values in one call, then lands each file; from the first failing file on, it restores
 * or deletes their values. The last folder's short path is cached between Adds and dropped at each
 * Land.
 */
#include "KesFileGroup.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "KesZipListing.h"

namespace {

// Few enough that a crowd of small files still lands in steps the user sees.
constexpr size_t kMaxFiles = 64;
constexpr int64_t kMaxBytes = 1 << 20;

// Where the last name of the path starts.
size_t LastNameAt(std::string_view path) {
    // Both separators count: "C:\dir/a.scr" gives 7.
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

KesFileGroup::KesFileGroup(HKEY productKey, HKEY priorValues)
    : hProductKey(productKey), hPriorValues(priorValues) {}

KesFileGroup::~KesFileGroup() {
    if (hPriorValues)
        RegCloseKey(hPriorValues);
}

bool KesFileGroup::MayJoin(const char* installedPath) {
    const std::string_view path = installedPath;
    const size_t name = LastNameAt(path);
    // A path with no separator gives 0 and cannot join; otherwise the name alone must be a short
    // name.
    return name > 0 && KesIsShortName(installedPath + name);
}

KesString KesFileGroup::ShortFolderPath(const KesString& folder) {
    // The same folder as last time reuses the cached result; an empty cached folder always
    // recomputes.
    if (strLastFolder.GetLength() == 0 || std::strcmp(strLastFolder, folder) != 0) {
        char shortPath[MAX_PATH] = {};
        // A failure, or a result too long for the buffer, leaves an empty short path, which Add
        // takes as refusal; that empty result is cached too.
        if (const DWORD length = GetShortPathNameA(folder, shortPath, sizeof shortPath);
            length == 0 || length >= sizeof shortPath)
            shortPath[0] = '\0';
        strLastFolder = folder;
        strLastShortFolder = shortPath;
    }
    return strLastShortFolder;
}

bool KesFileGroup::Add(KesZipWrittenEntry file, const char* name, const KesString& valueName,
                       const KesString& installedPath) {
    // GetShortPathNameA keeps an 8.3 name and the separators as written.
    const size_t at = LastNameAt(static_cast<const char*>(installedPath));
    KesString folder;
    // at - 1 drops the separator, so "C:\dir\a.scr" gives the folder "C:\dir"; the path needs a
    // separator, as MayJoin checks, since at - 1 would otherwise wrap.
    folder.Assign(installedPath, static_cast<unsigned>(at - 1));
    KesString data = ShortFolderPath(folder);
    if (data.GetLength() == 0)
        return false;
    // The separator and name are appended as written, so the data is the short folder plus
    // "\a.scr".
    data += static_cast<const char*>(installedPath) + (at - 1);
    // Data of MAX_PATH characters or more is refused before anything is changed.
    if (data.GetLength() >= MAX_PATH)
        return false;
    std::optional<PriorValue> prior;
    DWORD size = 0;
    // The first query learns only the size; the second reads type and bytes, and a value that
    // cannot be read counts as none, so TakeBack would delete it.
    if (hPriorValues && RegQueryValueExA(hPriorValues, valueName, nullptr, nullptr, nullptr,
                                         &size) == ERROR_SUCCESS) {
        PriorValue value{REG_NONE, std::string(size, '\0')};
        if (RegQueryValueExA(hPriorValues, valueName, nullptr, &value.type,
                             reinterpret_cast<BYTE*>(value.bytes.data()), &size) == ERROR_SUCCESS) {
            // The second query may report fewer bytes than the first.
            value.bytes.resize(size);
            prior = std::move(value);
        }
    }
    // Counted as the member is kept; IsFull compares this total with kMaxBytes.
    waitingBytes += file.Size();
    // A group lands whole and starts anew: one allocation for all its members.
    if (members.empty())
        members.reserve(kMaxFiles);
    members.emplace_back(std::move(file), KesString(name), valueName, std::move(data),
                         std::move(prior));
    return true;
}

void KesFileGroup::TakeBack(const std::vector<Member>& landing, size_t first) {
    // Starts at the failing file, so the values of files already landed stay recorded.
    for (size_t i = first; i < landing.size(); ++i) {
        const Member& member = landing[i];
        // A value that did not exist before is deleted; one that did gets its old type and bytes
        // back.
        if (!member.prior) {
            RegDeleteValueA(hProductKey, member.valueName);
            continue;
        }
        RegSetValueExA(hProductKey, member.valueName, 0, member.prior->type,
                       reinterpret_cast<const BYTE*>(member.prior->bytes.data()),
                       static_cast<DWORD>(member.prior->bytes.size()));
    }
}

bool KesFileGroup::IsFull() const {
    return members.size() >= kMaxFiles || waitingBytes >= kMaxBytes;
}

bool KesFileGroup::Land(KesString& failedName) {
    std::vector<KesRegValue> values;
    values.reserve(members.size());
    for (const Member& member : members) {
        // Each value is its data as REG_SZ with the terminator counted: a 12-character path gives
        // 13 bytes.
        values.push_back({member.valueName, REG_SZ,
                          reinterpret_cast<const BYTE*>(static_cast<const char*>(member.data)),
                          member.data.GetLength() + 1});
    }
    // The byte pointers refer to the members' data; moving the vector into landing keeps those
    // elements in place, so the pointers stay valid for the registry call.
    std::vector<Member> landing = std::exchange(members, {});
    // The group is emptied before the outcome is known, so a failed Land leaves nothing waiting.
    waitingBytes = 0;
    strLastFolder.Empty();
    // A registry that takes none of the values gets none of the files: a
    // file no value names could never be removed.
    bUnrecorded = !values.empty() &&
                  KesRegSetValuesA(hProductKey, values.data(), static_cast<DWORD>(values.size())) !=
                      ERROR_SUCCESS;
    if (bUnrecorded) {
        // When the batch was not recorded, only the first member's name is reported.
        failedName = landing.front().name;
        return false;
    }
    for (size_t i = 0; i < landing.size(); ++i) {
        // Values for every member were written up front; at the first file that fails, TakeBack
        // undoes its value and those of the files after it, which were never landed.
        if (landing[i].file.Land() == KesZipOk)
            continue;
        TakeBack(landing, i);
        failedName = landing[i].name;
        return false;
    }
    return true;
}
