#include "KesLocalTime.h"

namespace kes::kernel32 {
namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

bool OffsetAt(std::time_t when, long& offset) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) {
        return false;
    }
    offset = local.tm_gmtoff;
    return true;
}

bool HasOffset(std::time_t when, long offset) {
    long at = 0;
    return OffsetAt(when, at) && at == offset;
}

}  // namespace

std::optional<std::time_t> HostTimeFromLocal(const std::tm& fields) {
    // mktime() looks at the zone file again on every call, localtime_r()
    // only once: thousands of files stamped in a row pay for one look.
    [[maybe_unused]] static const bool zoneRead = (tzset(), true);
    std::tm asUtc = fields;
    const std::time_t utc = timegm(&asUtc);
    long offset = 0;
    if (utc != static_cast<std::time_t>(-1) && OffsetAt(utc, offset)) {
        // Offsets stay within a day; with no change of offset a day either
        // side, the local time names exactly one moment.
        const std::time_t when = utc - offset;
        if (HasOffset(when, offset) && HasOffset(when - kDay, offset) &&
            HasOffset(when + kDay, offset)) {
            return when;
        }
    }
    // Near a change of offset (a local time skipped or repeated) mktime decides.
    std::tm local = fields;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return when;
}

}  // namespace kes::kernel32
