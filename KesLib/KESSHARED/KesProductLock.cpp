#include "KesProductLock.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "KesKernel32.h"

namespace {

// Windows-1252 upper case, as the registry folds key names: runs that name
// the product in another case share its key, so they share its mutex.
char Upper(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7))
        return static_cast<char>(byte - 0x20);
    switch (byte) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
        return static_cast<char>(byte - 0x10);
    case 0xFF:
        return static_cast<char>(0x9F);
    default:
        return c;
    }
}

// Longest part of the name the mutex shows as it is: a mutex name has fewer
// than MAX_PATH characters, a product name up to 255.
constexpr size_t kShownLength = 160;

std::string MutexName(const char* productName) {
    std::string folded;
    for (const char* c = productName; *c; ++c)
        folded += Upper(*c);
    if (folded.size() <= kShownLength)
        return "product " + folded;
    // The rest by a hash (FNV-1a): two names that share a mutex only wait for each other.
    uint64_t hash = 0xcbf29ce484222325u;
    for (const unsigned char c : folded)
        hash = (hash ^ c) * 0x100000001b3u;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "product " + folded.substr(0, kShownLength) + "... #" + hex;
}

}  // namespace

KesProductLock::KesProductLock(const char* productName, DWORD milliseconds)
    : hMutex(CreateMutexA(nullptr, FALSE, MutexName(productName).c_str())) {
    Wait(milliseconds);
}

KesProductLock::~KesProductLock() {
    if (bHeld)
        ReleaseMutex(hMutex);
    if (hMutex)
        CloseHandle(hMutex);
}

bool KesProductLock::Wait(DWORD milliseconds) {
    if (bHeld || !hMutex)
        return bHeld;
    // An owner that died mid-run left what a killed run leaves, which the
    // next run of the product takes as it finds it.
    const DWORD result = WaitForSingleObject(hMutex, milliseconds);
    bHeld = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return bHeld;
}
