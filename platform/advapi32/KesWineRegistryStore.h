// The registry of a Wine prefix, kept where Wine keeps it: HKEY_LOCAL_MACHINE
// in system.reg, HKEY_CURRENT_USER in user.reg, HKEY_CLASSES_ROOT as
// HKLM\Software\Classes. The calls see the view of a 32-bit program: on a
// 64-bit prefix HKLM\Software is HKLM\Software\Wow6432Node (its Classes
// shared), as Wine shows it to 32-bit programs.
//
// Each file is read once and kept while it stays the same file; a write
// transaction holds the prefix's server lock (KesWineServerLock.h), so that no
// wineserver runs on the files meanwhile, reads them afresh if they changed,
// and writes each changed file whole under a new name moved into place: a
// kill leaves the old file or the new one, never a part.
#pragma once

#include <memory>
#include <mutex>

#include "KesMachine.h"
#include "KesRegistryStore.h"
#include "KesWineServerLock.h"

namespace kes::registry {

class WineRegistryStore final : public RegistryStore {
public:
    static LONG Open(const machine::WinePrefix& prefix, std::unique_ptr<RegistryStore>& store);
    ~WineRegistryStore() override;

    LONG Begin(bool write) override;
    LONG Commit() override;
    void Rollback() override;
    LONG FindSubkey(KeyId parent, std::string_view name, KeyId& child) override;
    LONG AddSubkey(KeyId parent, std::string_view name, std::string_view className,
                   KeyId& child) override;
    LONG CheckKey(KeyId key) override;
    LONG SubkeyAt(KeyId parent, DWORD index, SubkeyRecord& record) override;
    LONG Subkeys(KeyId parent, std::vector<SubkeyRecord>& records) override;
    LONG GetValue(KeyId key, std::string_view name, ValueRecord& value) override;
    LONG SetValues(KeyId key, const KesRegValue* values, DWORD count) override;
    LONG ValueAt(KeyId key, DWORD index, ValueRecord& value) override;
    LONG Values(KeyId key, std::vector<ValueRecord>& values) override;
    LONG DeleteValue(KeyId key, std::string_view name) override;
    LONG DeleteKey(KeyId parent, KeyId key) override;

private:
    struct Node {
        int hive = -1;  // 0 system.reg, 1 user.reg
        size_t key = 0;
    };
    explicit WineRegistryStore(const machine::WinePrefix& machinePrefix) : prefix(machinePrefix) {}
    LONG Resolve(KeyId id, Node& node);
    KeyId IdOf(const Node& node);
    // The key a 32-bit program reaches by name below parent; create makes it.
    LONG Child(const Node& parent, std::string_view name, bool create, Node& child);
    void End();

    machine::WinePrefix prefix;
    std::unique_lock<std::recursive_mutex> inTransaction;
    WineServerLock serverLock;
    bool writing = false;
};

}  // namespace kes::registry
