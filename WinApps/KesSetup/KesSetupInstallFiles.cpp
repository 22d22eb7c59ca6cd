// InstallFiles: every file of the description out of the temporary archive
// into its directory, each recorded in the product's uninstall key.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KesDebug.h"
#include "KesFileGroup.h"
#include "KesProgress.h"
#include "KesSetup.h"
#include "KesSetupInstallSteps.h"
#include "KesRegistryText.h"
#include "KesSharedRefCount.h"
#include "KesUninstallRecord.h"
#include "KesZipExtractor.h"

namespace {

// Empty when the platform cannot give it.
KesString ShortPath(const char* path) {
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path, shortPath, sizeof shortPath);
    if (length == 0 || length >= sizeof shortPath)
        shortPath[0] = '\0';
    return KesString(shortPath);
}

// A path the platform can hold, so that a value can name the file there.
bool FitsThePlatform(const KesString& path) {
    return path.GetLength() < MAX_PATH;
}

bool SetText(HKEY key, const char* name, const KesString& data) {
    return KesWriteTextValue(key, name, static_cast<const char*>(data));
}

}  // namespace

bool KesSetup::InstallFiles(const char* archivePath, KesProgress* progress, HKEY productKey,
                            bool reinstall) {
    char windowsDirectory[MAX_PATH] = {};
    char systemDirectory[MAX_PATH] = {};
    GetWindowsDirectoryA(windowsDirectory, sizeof windowsDirectory);
    GetSystemDirectoryA(systemDirectory, sizeof systemDirectory);
    KesZipExtractor extractor;
    extractor.strArchivePath = archivePath;
    // The temporary archive is this run's own, claimed, and whole by now.
    extractor.bArchiveHeld = true;

    const uint64_t fileCount = static_cast<uint64_t>(files.GetCount());
    uint64_t accumulated = 0;
    unsigned registeredFiles = 0;

    // Later files' data is decoded while earlier ones are written.
    std::vector<std::string> order;
    for (const KesSetupFile* file : files)
        order.emplace_back(static_cast<const char*>(file->strName));
    extractor.ExpectEntries(std::move(order));

    // Plain files' values are committed a group at a time, each before its
    // file takes its name; any other file lands and is registered on its own,
    // after the group before it. The product's handle only writes: values a
    // group may have to put back are read through another.
    HKEY priorValues = nullptr;
    if (productKey && bProductKeyExisted) {
        const std::string path = KesProductKeyPath(static_cast<const char*>(info.strProductName));
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &priorValues);
    }
    KesFileGroup group(productKey, priorValues);
    const auto landGroup = [&] {
        KesString failedName;
        if (group.Land(failedName))
            return true;
        if (group.Unrecorded())
            ReportUnusableRegistry();
        else
            ReportError(7, static_cast<const char*>(failedName));
        return false;
    };
    const auto advanceProgress = [&] {
        progress->SetPosition(static_cast<int>(accumulated / fileCount));
        accumulated += 100;
    };
    const auto nextFileValue = [&] {
        return KesString(KesFileValueName(++registeredFiles).c_str());
    };
    // Written once every file is in: the product counts as installed then.
    std::optional<std::string> uninstallString;
    bool sharedUninstaller = false;  // the uninstaller is the one all products count
    int filesBefore = 0;
    for (const KesSetupFile* file : files) {
        const char* name = file->strName;
        KesString text;
        text.FormatText(6, name);
        // The user's Cancel stops the run between two files: those written
        // so far land with their values, so an uninstall removes them.
        if (!progress->SetText(text)) {
            if (!landGroup())
                return false;
            eResult = KesRunResult::Cancelled;
            iInstalledFiles = filesBefore;
            return false;
        }
        ++filesBefore;

        const bool viaStaging =
            file->iDestination == KesDestWindows && file->iRole == KesRoleUninstaller;
        std::optional<KesStagingDirectory> staging;
        KesString directory;
        switch (file->iDestination) {
        case KesDestChosen:
            directory = info.strDestination;
            break;
        case KesDestWindows:
            directory = windowsDirectory;
            if (viaStaging) {
                staging.emplace();
                if (staging->IsValid())
                    directory = staging->GetPath();
                else
                    directory.Empty();
            }
            break;
        case KesDestSystem:
            directory = systemDirectory;
            break;
        default:
            break;  // no directory: refused below like a failed extraction
        }

        KesString installed(directory);
        installed.AppendPath(name);
        // Every installed file must be named by its value: a file whose path
        // the platform cannot hold is refused before anything of it is written.
        KesString landsAt(viaStaging ? windowsDirectory : static_cast<const char*>(directory));
        landsAt.AppendPath(name);
        if (directory.GetLength() > 0 && !FitsThePlatform(landsAt)) {
            if (landGroup())
                ReportError(7, name);
            return false;
        }
        if (productKey && file->iRole != KesRoleUninstaller && directory.GetLength() > 0 &&
            KesFileGroup::MayJoin(installed)) {
            KesZipWrittenEntry written;
            const bool extracted = extractor.ExtractEntry(name, directory, false, &written);
            // A file no value can name is dropped unnamed.
            bool added = false;
            if (extracted) {
                advanceProgress();
                added = group.Add(std::move(written), name, nextFileValue(), installed);
            }
            // Those written before a failure land first, as they would have
            // one by one.
            if ((!added || group.IsFull()) && !landGroup())
                return false;
            if (!added) {
                ReportError(7, name);
                return false;
            }
            continue;
        }
        if (!landGroup())
            return false;

        if (directory.GetLength() == 0 || !extractor.ExtractEntry(name, directory, false)) {
            ReportError(7, name);
            return false;
        }
        advanceProgress();

        // From the copy to the count, no uninstall elsewhere may remove the
        // shared uninstaller.
        std::optional<KesSharedUninstallerLock> sharedLock;
        if (staging) {
            sharedLock.emplace();
            KesString source(staging->GetPath());
            source.AppendPath(name);
            KesString target(windowsDirectory);
            target.AppendPath(name);
            CopyIfNewer(source, target);
            staging.reset();
            installed = target;
        }

        if (productKey) {
            KesString data = ShortPath(installed);
            // The file landed but no value can name it: it goes again (the
            // shared uninstaller stays, it may serve others).
            if (data.GetLength() == 0) {
                if (file->iRole != KesRoleUninstaller)
                    DeleteFileA(installed);
                ReportError(7, name);
                return false;
            }
            if (file->iRole == KesRoleUninstaller) {
                uninstallString = KesComposeUninstallString(
                    static_cast<const char*>(data), static_cast<const char*>(info.strProductName));
                sharedUninstaller = file->iDestination == KesDestWindows;
            } else if (!SetText(productKey, nextFileValue(), data)) {
                // No file stays that no value names.
                DeleteFileA(installed);
                ReportUnusableRegistry();
                return false;
            }
        }
    }
    if (!landGroup())
        return false;
    // Counted with the value that marks the product installed, so that a run
    // that ends early counts nothing and its re-run counts once. Counted
    // before it is registered: a run that ends between the two leaves one
    // count too many, never a registered product whose uninstaller is not
    // counted.
    const bool counted = uninstallString && sharedUninstaller && !reinstall;
    if (counted) {
        KES_DEBUG_LOG("Increment the ref-count\n");
        KesRaiseSharedRefCount();
    }
    // A registry that takes no value takes no count either.
    if (uninstallString && !SetText(productKey, kKesUninstallStringValue, uninstallString->c_str())) {
        if (DWORD remaining = 0; counted)
            KesLowerSharedRefCount(remaining);
        ReportUnusableRegistry();
        return false;
    }
    // A product without an uninstaller is marked installed all the same.
    if (productKey && !uninstallString && !SetText(productKey, kKesInstallCompleteValue, "1")) {
        ReportUnusableRegistry();
        return false;
    }
    progress->SetPosition(100);
    return true;
}
