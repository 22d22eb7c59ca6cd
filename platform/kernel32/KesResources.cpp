// The main module's resources, registered at start-up by the program's
// resource tables and looked up by type and integer id.
#include <algorithm>
#include <deque>
#include <mutex>
#include <string_view>

#include "KesKernel32.h"
#include "KesModuleHandle.h"

namespace {

std::mutex gResourceMutex;
// A deque keeps every entry at its address, so HRSRC values stay valid as tables are added.
std::deque<KesResource>& Resources() {
    static std::deque<KesResource> resources;
    return resources;
}

// An integer resource name, or "#123" as Windows also accepts; 0 for any other name.
WORD IdOf(LPCSTR name) {
    if (name == nullptr) {
        return 0;
    }
    if (IS_INTRESOURCE(name)) {
        return static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    }
    if (name[0] != '#' || name[1] == '\0') {
        return 0;
    }
    unsigned value = 0;
    for (const char* p = name + 1; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || value > 0xFFFF) {
            return 0;
        }
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    return value > 0xFFFF ? 0 : static_cast<WORD>(value);
}

const KesResource* KnownResource(HRSRC resource) {
    const auto* wanted = reinterpret_cast<const KesResource*>(resource);
    std::lock_guard lock(gResourceMutex);
    const auto& all = Resources();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [wanted](const KesResource& r) { return &r == wanted; });
    return it == all.end() ? nullptr : wanted;
}

}  // namespace

void KesRegisterModuleResources(const KesResource* resources, size_t count) {
    if (resources == nullptr) {
        return;
    }
    std::lock_guard lock(gResourceMutex);
    Resources().insert(Resources().end(), resources, resources + count);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    if (!kes::kernel32::IsMainModule(module)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    const WORD id = IdOf(name);
    const WORD typeId = IdOf(type);
    bool typeSeen = false;
    std::lock_guard lock(gResourceMutex);
    for (const KesResource& resource : Resources()) {
        if (resource.type != typeId) {
            continue;
        }
        typeSeen = true;
        if (resource.id == id && id != 0) {
            return reinterpret_cast<HRSRC>(const_cast<KesResource*>(&resource));
        }
    }
    SetLastError(typeSeen ? ERROR_RESOURCE_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
    const KesResource* known = KnownResource(resource);
    if (known == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Resources live in the module's image: the "loaded" data is the data itself.
    return const_cast<void*>(known->data);
}

LPVOID LockResource(HGLOBAL resourceData) {
    return resourceData;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const KesResource* known = KnownResource(resource);
    if (known == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return known->size;
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = '\0';
    if (id > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NOT_FOUND);
        return 0;
    }
    const HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(id), RT_STRING);
    if (found == nullptr) {
        return 0;
    }
    const auto* resource = reinterpret_cast<const KesResource*>(found);
    const auto* text = static_cast<const char*>(resource->data);
    // The text ends at its size or at an embedded terminator, whichever is first.
    const std::string_view whole(text, text == nullptr ? 0 : resource->size);
    const std::string_view string = whole.substr(0, whole.find('\0'));
    const size_t copied = std::min(string.size(), static_cast<size_t>(bufferMax - 1));
    std::copy_n(string.begin(), copied, buffer);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}
