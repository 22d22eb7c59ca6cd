/*
 * Moves registry text values to and from std::string: a read drops the terminator the data
 * carries, and a write stores one.
 */
#include "KesRegistryText.h"

#include "KesAdvapi32.h"
#include "KesKernel32.h"

bool KesReadTextValue(HKEY key, const char* name, std::string& text) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    // Cutting at the first NUL turns the five bytes "C:\A" plus NUL into "C:\A", and keeps all of
    // the data when it holds no NUL.
    text = data.substr(0, data.find('\0'));
    return true;
}

bool KesWriteTextValue(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}
