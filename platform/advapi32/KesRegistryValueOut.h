// Hands a stored value to a caller's type, buffer and size, as the query and
// the enumeration of values both do.
#pragma once

#include "KesRegistryStore.h"

namespace kes::registry {

// With no buffer the size is reported; a buffer too small gets nothing and
// ERROR_MORE_DATA with the size needed. A text stored without its
// terminator is handed out with one, so that a reader always gets a string.
LONG CopyValueOut(const ValueRecord& value, LPDWORD type, LPBYTE data, LPDWORD dataSize);

}  // namespace kes::registry
