// Local date and time to host time, as mktime() with tm_isdst = -1 gives it.
#pragma once

#include <ctime>
#include <optional>

namespace kes::kernel32 {

// The host time of the local time in fields (tm_isdst ignored); none when
// the host cannot express it. The zone is the one in force when it was
// first read in this process (or by tzset()), as Windows keeps its own
// until it is told of a change.
std::optional<std::time_t> HostTimeFromLocal(const std::tm& fields);

}  // namespace kes::kernel32
