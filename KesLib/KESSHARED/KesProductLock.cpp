#include "KesProductLock.h"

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

std::string MutexName(const char* productName) {
    std::string name = "product ";
    for (const char* c = productName; *c; ++c)
        name += Upper(*c);
    return name;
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
