/*
 * Removes one product from the machine. It holds the product lock, opens the product's uninstall
 * key and, on a prefix, refuses keys the setup did not write. ReadProduct collects the File values
 * with canonical paths taken before anything is removed. After a confirmation on a terminal it
 * removes the files in File-number order, then the uninstaller, where the shared one is counted
 * down, then the folders left empty. It restores the screen-saver setting when the current saver
 * was removed. Each value is deleted only once its file is gone, and the key is deleted only when
 * nothing is left.
 */
#include "KesMachineUninstall.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "KesDescriptionRules.h"
#include "KesMachine.h"
#include "KesMachineCommands.h"
#include "KesMachineKeys.h"
#include "KesMachineOwnProducts.h"
#include "KesMachineLocations.h"
#include "KesProductLock.h"
#include "KesSharedRefCount.h"
#include "KesUninstallRecord.h"
#include "KesWindows.h"

namespace {

// One file the product's key names, in the order of its File%d number.
struct FileEntry {
    // Parsed from valueName by KesParseFileValueName and used as the sort key.
    unsigned number = 0;
    std::string valueName;
    std::string path;       // as the key has it
    std::string canonical;  // empty when refused
    std::string refusal;    // why the entry is not touched
};

struct Product {
    std::string displayName;
    std::vector<FileEntry> files;
    bool hasUninstaller = false;
    // Filled even when hasUninstaller is false, from an empty string.
    std::string uninstaller;  // the path part of "UninstallString"
};

void Report(const std::string& message) {
    std::fprintf(stderr, "kesmachine: %s\n", kes::machine::Utf8FromAnsi(message).c_str());
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A path whose attributes cannot be read is not a folder.
bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the file entries, each with its canonical path taken now: short
// aliases shift once files of their folder go.
LONG ReadProduct(HKEY key, Product& product) {
    // A missing display name leaves displayName empty; only the confirmation and nothing else
    // depend on it.
    KesReadTextValue(key, kKesDisplayNameValue, product.displayName);
    std::string uninstallString;
    product.hasUninstaller = KesReadTextValue(key, kKesUninstallStringValue, uninstallString);
    product.uninstaller = KesUninstallerPathOf(uninstallString);
    for (DWORD index = 0;; ++index) {
        // size is reset each pass because RegEnumValueA writes the name's length into it.
        char name[16384];
        DWORD size = sizeof name;
        DWORD type = 0;
        const LONG listed =
            RegEnumValueA(key, index, name, &size, nullptr, &type, nullptr, nullptr);
        if (listed == ERROR_NO_MORE_ITEMS)
            break;
        if (listed != ERROR_SUCCESS)
            return listed;
        FileEntry entry;
        entry.valueName.assign(name, size);
        // Values that are not File entries are skipped silently; only File entries can be refused.
        if (!KesParseFileValueName(entry.valueName, entry.number))
            continue;
        // The first failed check sets the refusal: not text, then no canonical path, then a
        // folder. The canonical path is assigned inside the condition.
        if (!KesReadTextValue(key, entry.valueName.c_str(), entry.path))
            entry.refusal = "not a text value";
        else if ((entry.canonical = KesCanonicalPath(entry.path)).empty())
            entry.refusal = "not a path on a drive of this machine";
        else if (IsFolder(entry.canonical))
            entry.refusal = "a folder, not a file";
        if (!entry.refusal.empty())
            entry.canonical.clear();
        product.files.push_back(std::move(entry));
    }
    // std::sort is not stable, so entries that parse to the same number come out in no set order.
    std::sort(product.files.begin(), product.files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.number < b.number; });
    return ERROR_SUCCESS;
}

// Everything is written to standard error. Only "y", "Y", "yes" or "Yes" confirm; an empty line or
// end of input means no.
bool Confirmed(const std::string& name, const Product& product) {
    std::fprintf(stderr, "%s: %zu file(s)\n", kes::machine::Utf8FromAnsi(name).c_str(),
                 product.files.size());
    for (const FileEntry& entry : product.files)
        std::fprintf(stderr, "  %s\n", kes::machine::Utf8FromAnsi(entry.path).c_str());
    if (product.hasUninstaller)
        std::fprintf(stderr, "  and its part of the uninstaller %s\n",
                     kes::machine::Utf8FromAnsi(product.uninstaller).c_str());
    std::fprintf(stderr, "Remove %s? [y/N] ", kes::machine::Utf8FromAnsi(name).c_str());
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

std::string DescribeFileError(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_SHARING_VIOLATION:
        return "the file is in use";
    default:
        return "error " + std::to_string(error);
    }
}

// Only "file not found" and "path not found" mean gone; any other failure to read attributes
// leaves the deletion to be tried and reported.
bool IsGone(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Removes a file; a file already gone is fine. Reports a failure.
bool RemoveFile(const std::string& canonical) {
    if (IsGone(canonical) || DeleteFileA(canonical.c_str()))
        return true;
    Report("cannot remove " + canonical + ": " + DescribeFileError(GetLastError()));
    return false;
}

// Whether another product's uninstall key names the same uninstaller.
bool UsedByAnotherProduct(HKEY uninstall, const std::string& product,
                          const std::string& canonical) {
    // The loop ends with false on any enumeration result other than success, including the end of
    // the list. Keys that cannot be opened or have no UninstallString are skipped.
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyExA(uninstall, index, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            return false;
        const std::string other(name, size);
        KesOpenKey key;
        std::string uninstallString;
        if (other != product &&
            RegOpenKeyExA(uninstall, other.c_str(), 0, KEY_READ, &key.handle) == ERROR_SUCCESS &&
            KesReadTextValue(key.handle, kKesUninstallStringValue, uninstallString) &&
            KesSamePath(KesCanonicalPath(KesUninstallerPathOf(uninstallString)), canonical))
            return true;
    }
}

// Removes the folders of removed files that are left empty, and their
// parents, up to a folder that is kept or holds something.
void RemoveEmptyFolders(std::vector<std::string> folders) {
    // The kept folders are read once for all the folders below.
    const std::vector<std::string> kept = KesKeptFolders();
    const auto isKept = [&kept](const std::string& folder) {
        return std::any_of(kept.begin(), kept.end(),
                           [&folder](const std::string& k) { return KesSamePath(k, folder); });
    };
    // Deepest first, so that a parent is looked at after its children.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        // Sorted by backslash count. For removed files C:\A\B\f and C:\A\g the folders are C:\A\B
        // (2) and C:\A (1), so B is tried first and, once emptied, the climb reaches A.
        return std::count(a.begin(), a.end(), '\\') > std::count(b.begin(), b.end(), '\\');
    });
    for (std::string folder : folders) {
        // RemoveDirectoryA fails on a folder that still holds something or is already gone, which
        // ends the climb. A root gives an empty parent, which also stops it. Repeated folders are
        // therefore harmless.
        while (!folder.empty() && !isKept(folder) && RemoveDirectoryA(folder.c_str()))
            folder = KesParentFolder(folder);
    }
}

bool RemoveAndNote(const std::string& canonical, std::vector<std::string>& removed) {
    if (!RemoveFile(canonical))
        return false;
    removed.push_back(canonical);
    return true;
}

// The shared uninstaller goes when the count of products relying on it
// reaches 0; no setup may count it in again meanwhile.
bool ReleaseSharedUninstaller(const std::string& uninstaller, std::vector<std::string>& removed) {
    // The lock is held across both lowering the count and deleting the file.
    const KesSharedUninstallerLock lock;
    DWORD remaining = 0;
    // Without the lock or a count the file is left, yet true is returned, so this alone never
    // marks the uninstall incomplete.
    if (!lock.IsHeld() || !KesLowerSharedRefCount(remaining)) {
        Report("the shared uninstaller " + uninstaller +
               " has no reference count to lower: it is left in place");
        return true;
    }
    if (remaining > 0)
        return true;
    // The count is deleted before the file, and the file only when no product still relies on it.
    KesDeleteSharedRefCount();
    return RemoveAndNote(uninstaller, removed);
}

// The uninstaller of the product. The one all products share lives in the
// Windows folder and is counted; any other is the product's own, unless
// another product names it. Its value goes before the count is lowered, so
// that a second run never lowers the count again.
bool RemoveUninstaller(HKEY productKey, HKEY uninstall, const std::string& name,
                       const std::string& uninstaller, std::vector<std::string>& removed) {
    // The result of deleting the value is not checked; the value is gone before any count is
    // lowered.
    RegDeleteValueA(productKey, kKesUninstallStringValue);
    // A canonical uninstaller whose parent is the Windows folder is treated as the shared one.
    if (KesSamePath(KesParentFolder(uninstaller), KesWindowsFolder()))
        return ReleaseSharedUninstaller(uninstaller, removed);
    // An uninstaller named by another key counts as done without being removed.
    return UsedByAnotherProduct(uninstall, name, uninstaller) ||
           RemoveAndNote(uninstaller, removed);
}

}  // namespace

int UninstallProduct(const std::string& nameArgument, bool assumeYes) {
    const std::string name = AnsiArgument(nameArgument);
    const std::string shown = Quoted(name);
    // A setup of the product installing now ends first: its files and its
    // key go together, or stay together.
    KesProductLock productLock(name.c_str(), 0);
    if (!productLock.IsHeld()) {
        Report("waiting for another setup or uninstall of " + shown + " to end");
        if (!productLock.Wait()) {
            Report("cannot hold " + shown + " against other setups: nothing removed");
            return kExitFailed;
        }
    }
    KesOpenKey uninstall;
    KesOpenKey key;
    // Starts as "not found", so a name that KesIsValidProductName rejects is reported as no
    // installed product.
    LONG opened = ERROR_FILE_NOT_FOUND;
    if (KesIsValidProductName(name) &&
        (opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKesUninstallKey, 0, KEY_READ,
                                &uninstall.handle)) == ERROR_SUCCESS)
        opened = RegOpenKeyExA(uninstall.handle, name.c_str(), 0, KEY_ALL_ACCESS, &key.handle);
    // Covers both a missing UnInstall key and a missing product key; other errors are reported
    // below.
    if (opened == ERROR_FILE_NOT_FOUND) {
        Report("no installed product is named " + shown);
        return kExitFailed;
    }
    // On a prefix, other programs' keys are theirs to remove.
    if (opened == ERROR_SUCCESS && kes::machine::Prefix() && !KesIsSetupProduct(key.handle, name)) {
        Report(shown + " was not installed by the setup: remove it with its own uninstaller");
        return kExitFailed;
    }
    Product product;
    if (opened == ERROR_SUCCESS)
        opened = ReadProduct(key.handle, product);
    if (opened != ERROR_SUCCESS) {
        Report(KesDescribeRegistryError(opened) + ": the uninstall key of " + shown);
        return kExitFailed;
    }
    // Canonical paths are taken before any removal, since short aliases depend on what their
    // folder holds. An empty result for the uninstaller is reported as a refusal below.
    const std::string uninstaller = KesCanonicalPath(product.uninstaller);
    const std::string screenSaver = KesCanonicalPath(KesCurrentScreenSaver());

    // There is no prompt when --yes is given or standard input is not a terminal.
    if (!assumeYes && isatty(STDIN_FILENO) && !Confirmed(name, product)) {
        Report("nothing removed");
        return kExitCancelled;
    }

    bool complete = true;
    std::vector<std::string> removed;
    for (const FileEntry& entry : product.files) {
        if (!entry.refusal.empty()) {
            Report("left " + entry.valueName + " = " + Quoted(entry.path) + ": " + entry.refusal);
            complete = false;
        } else if (!RemoveAndNote(entry.canonical, removed)) {
            complete = false;
        } else {
            // A value goes only after its file, so a failed run leaves a key naming exactly the
            // files still present, and running the command again retries them.
            RegDeleteValueA(key.handle, entry.valueName.c_str());
        }
    }

    if (product.hasUninstaller) {
        if (uninstaller.empty()) {
            Report("left the uninstaller " + Quoted(product.uninstaller) +
                   ": not a path on a drive of this machine");
            complete = false;
        } else if (!RemoveUninstaller(key.handle, uninstall.handle, name, uninstaller, removed)) {
            complete = false;
        }
    }

    // The folder of each removed file, including the uninstaller, is a starting point for the
    // climb.
    std::vector<std::string> folders;
    for (const std::string& path : removed)
        folders.push_back(KesParentFolder(path));
    RemoveEmptyFolders(folders);
    // An empty screenSaver path matches no removed path, so the setting is restored only when the
    // current saver file was among those removed.
    if (std::any_of(removed.begin(), removed.end(), [&screenSaver](const std::string& path) {
            return KesSamePath(path, screenSaver);
        }))
        KesRestoreScreenSaverSetting(key.handle);

    // An incomplete run keeps the key and returns 1, while what was removed stays removed.
    if (!complete) {
        Report(shown + " is not removed completely: its uninstall key keeps what is left");
        return kExitFailed;
    }
    // The product key is closed before its deletion, and the handle is nulled so the destructor
    // does not close it a second time.
    RegCloseKey(key.handle);
    key.handle = nullptr;
    // A key that is already gone counts as deleted.
    if (const LONG deleted = RegDeleteKeyA(uninstall.handle, name.c_str());
        deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) {
        Report(KesDescribeRegistryError(deleted) + ": the uninstall key of " + shown);
        return kExitFailed;
    }
    std::printf("removed %s\n", kes::machine::Utf8FromAnsi(name).c_str());
    return kExitDone;
}
