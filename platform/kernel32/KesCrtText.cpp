// The run-time library's text calls: path splitting, comparison, local time.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "KesCrt.h"

namespace {

// A null target means the caller does not want this part. Otherwise the part is cut to size - 1
// characters and always terminated.
void CopyPart(std::string_view part, char* target, size_t size) {
    if (target == nullptr) {
        return;
    }
    const size_t length = std::min(part.size(), size - 1);
    std::copy_n(part.begin(), length, target);
    target[length] = '\0';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

namespace crt {

void SplitPath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    std::string_view rest = path == nullptr ? "" : path;
    std::string_view drivePart;
    // A colon as the second character marks a drive, so "C:\\a\\b.txt" gives drive "C:" and
    // continues with "\\a\\b.txt".
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    // Both separators count, and the directory keeps its trailing one: "\\a\\b.txt" gives dir
    // "\\a\\" and leaves "b.txt".
    const size_t lastSeparator = rest.find_last_of("\\/");
    const std::string_view dirPart =
        lastSeparator == std::string_view::npos ? "" : rest.substr(0, lastSeparator + 1);
    rest.remove_prefix(dirPart.size());
    // The last dot splits the name, and the extension keeps the dot: "b.tar.gz" gives "b.tar" and
    // ".gz". With no dot, substr(0, npos) keeps the whole name.
    const size_t dot = rest.rfind('.');
    const std::string_view namePart = rest.substr(0, dot);
    const std::string_view extPart = dot == std::string_view::npos ? "" : rest.substr(dot);
    CopyPart(drivePart, drive, kMaxDrive);
    CopyPart(dirPart, dir, kMaxDir);
    CopyPart(namePart, fname, kMaxFname);
    CopyPart(extPart, ext, kMaxExt);
}

// Only A to Z are folded. The result is the difference of the first unequal bytes taken as
// unsigned, or zero when both strings end together.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto left = static_cast<unsigned char>(LowerAscii(*a));
        const auto right = static_cast<unsigned char>(LowerAscii(*b));
        if (left != right || left == 0) {
            return left - right;
        }
    }
}

const char* LocalTimeText(time_t when) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Each thread has its own buffer, so the returned text stays valid until that thread's next
    // call.
    thread_local char text[64];
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        text[0] = '\0';
        return text;
    }
    // The layout is weekday, month, day padded to three characters, two-digit time fields, full
    // year and a newline; the modulo keeps both table indexes in range.
    std::snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %d\n", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, local.tm_year + 1900);
    return text;
}

}  // namespace crt
