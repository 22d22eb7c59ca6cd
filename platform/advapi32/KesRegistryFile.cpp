// The file that holds the registry, named for the user: a report about a
// store that cannot be used says where it is, so that it can be looked at.
#include "KesAdvapi32.h"
#include "KesMachinePaths.h"
#include "KesRegistryStore.h"
#include "KesTextResult.h"

DWORD KesGetRegistryFileA(LPSTR path, DWORD size) {
    const kes::kernel32::HostWindowsForm form =
        kes::kernel32::WindowsFormOfHost(kes::registry::StorePath().string());
    return kes::kernel32::CopyTextResult(form.path, path, size);
}
