// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA over the
// version resource of PE files.
#include "KesKernel32.h"
#include "KesPeResourceReader.h"
#include "KesVersion.h"
#include "KesVersionBlock.h"

// The handle output is zeroed before any check, so it is 0 on every path. The size is the filled
// block's size from KesVersionBlockSize, and a file without a version resource returns 0 with the
// reader's error.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    if (handle != nullptr)
        *handle = 0;
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto raw = KesReadVersionResource(fileName);
    if (raw.empty())
        return 0;
    SetLastError(ERROR_SUCCESS);
    return KesVersionBlockSize(raw.size());
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data) {
    if (fileName == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto raw = KesReadVersionResource(fileName);
    if (raw.empty())
        return FALSE;
    // A cut-off block would leave lengths inside it that point past the buffer.
    if (length < KesVersionBlockSize(raw.size())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    KesFillVersionBlock(raw, static_cast<uint8_t*>(data));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    // Null arguments fail without touching the outputs; a value that is not found sets them to
    // null and 0.
    if (block == nullptr || buffer == nullptr || length == nullptr)
        return FALSE;
    const void* value = nullptr;
    UINT valueLength = 0;
    if (!KesFindVersionValue(static_cast<const uint8_t*>(block), subBlock, &value, &valueLength)) {
        *buffer = nullptr;
        *length = 0;
        return FALSE;
    }
    *buffer = const_cast<void*>(value);
    *length = valueLength;
    return TRUE;
}
