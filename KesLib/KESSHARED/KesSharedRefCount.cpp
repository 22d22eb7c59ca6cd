/*
 * Keeps the machine-wide count in HKEY_LOCAL_MACHINE\SOFTWARE\Quillmoor. Each of the three
 * operations builds a KesSharedUninstallerLock first, works on the key while it is held, and
 * releases the mutex when the lock leaves scope. Only a raise creates the key. A lower or a delete
 * that finds no key gives up.
 */
#include "KesSharedRefCount.h"

#include "KesAdvapi32.h"
#include "KesKernel32.h"

namespace {

constexpr const char* kMutexName = "KesSharedUninstaller";
constexpr const char* kMakerKey = "SOFTWARE\\Quillmoor";
constexpr const char* kCountValue = "UninstRefCount";

// Failures are ignored here, because the open that follows in KesRaiseSharedRefCount reports them.
// RegCreateKeyExA also just opens a key that already exists.
void MakeMakerKey() {
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_ALL_ACCESS, &software) !=
        ERROR_SUCCESS)
        return;
    HKEY maker = nullptr;
    DWORD disposition = 0;
    char noClass[] = "";
    if (RegCreateKeyExA(software, "Quillmoor", 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &maker, &disposition) == ERROR_SUCCESS)
        RegCloseKey(maker);
    RegCloseKey(software);
}

// The four-byte buffer makes a longer value fail with ERROR_MORE_DATA, so eight bytes of
// REG_BINARY do not count as a count.
bool ReadCount(HKEY key, DWORD& count) {
    DWORD size = sizeof count;
    return RegQueryValueExA(key, kCountValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&count),
                            &size) == ERROR_SUCCESS;
}

bool WriteCount(HKEY key, DWORD count) {
    return RegSetValueExA(key, kCountValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                          sizeof count) == ERROR_SUCCESS;
}

}  // namespace

KesSharedUninstallerLock::KesSharedUninstallerLock()
    : hMutex(CreateMutexA(nullptr, FALSE, kMutexName)) {
    // Without a handle, bHeld stays false and IsHeld reports failure.
    if (!hMutex)
        return;
    // An owner that died mid-change left the count as one registry write left
    // it: whole. The mutex is ours either way.
    const DWORD result = WaitForSingleObject(hMutex, INFINITE);
    // A thread that already owns a Windows mutex gets it again at once. Each nested hold releases
    // it once in its destructor, which keeps the hold count even.
    bHeld = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

KesSharedUninstallerLock::~KesSharedUninstallerLock() {
    if (bHeld)
        ReleaseMutex(hMutex);
    if (hMutex)
        CloseHandle(hMutex);
}

DWORD KesRaiseSharedRefCount() {
    const KesSharedUninstallerLock lock;
    if (!lock.IsHeld())
        return 0;
    MakeMakerKey();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 0;
    // The count starts from 1 when the value is missing or unreadable, and a stored 3 becomes 4.
    DWORD count = 1;
    if (DWORD stored = 0; ReadCount(key, stored))
        count = stored + 1;
    const bool written = WriteCount(key, count);
    RegCloseKey(key);
    // 0 tells the caller that nothing was written.
    return written ? count : 0;
}

bool KesLowerSharedRefCount(DWORD& remaining) {
    const KesSharedUninstallerLock lock;
    if (!lock.IsHeld())
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    DWORD count = 0;
    // A stored 0 is read and left at 0: the call still succeeds, with remaining 0. A stored 3
    // becomes 2.
    bool lowered = ReadCount(key, count);
    if (lowered && count > 0)
        lowered = WriteCount(key, --count);
    RegCloseKey(key);
    // On failure, remaining keeps whatever the caller put in it.
    if (lowered)
        remaining = count;
    return lowered;
}

void KesDeleteSharedRefCount() {
    const KesSharedUninstallerLock lock;
    if (!lock.IsHeld())
        return;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    // The delete's result is ignored, so a second call with no value left does no harm.
    RegDeleteValueA(key, kCountValue);
    // The key was made for the count: it goes when it holds nothing else.
    char name[256];
    // RegEnumValueA shortened size, so size is reset before the subkey query. Index 0 returns
    // ERROR_NO_MORE_ITEMS only for an empty key.
    DWORD size = sizeof name;
    const bool noValue = RegEnumValueA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                         ERROR_NO_MORE_ITEMS;
    size = sizeof name;
    const bool noSubkey = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                          ERROR_NO_MORE_ITEMS;
    // The handle is closed before the key itself is deleted.
    RegCloseKey(key);
    if (noValue && noSubkey)
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, kMakerKey);
}
