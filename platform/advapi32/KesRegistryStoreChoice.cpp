// Which store a machine's registry is: Wine's files for a prefix, the SQLite
// store otherwise.
#include "KesMachine.h"
#include "KesRegistryStore.h"
#include "KesSqliteRegistryStore.h"
#include "KesWineRegistryStore.h"

namespace kes::registry {

std::filesystem::path StorePath() {
    if (const machine::WinePrefix* prefix = machine::Prefix())
        return prefix->root;
    return machine::StateDir() / "registry.db";
}

KeyId PredefinedKeyId(HKEY key) {
    // HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS.
    constexpr ULONG_PTR kRoots = 4;
    const auto value = reinterpret_cast<ULONG_PTR>(key);
    if (value >= 0x80000000u && value < 0x80000000u + kRoots)
        return static_cast<KeyId>(value - 0x80000000u) + 1;
    return 0;
}

LONG RegistryStore::Open(const std::filesystem::path& path, bool create,
                         std::unique_ptr<RegistryStore>& store) {
    const machine::WinePrefix* prefix = machine::Prefix();
    if (prefix && path == prefix->root)
        return WineRegistryStore::Open(*prefix, store);
    return SqliteRegistryStore::Open(path, create, store);
}

}  // namespace kes::registry
