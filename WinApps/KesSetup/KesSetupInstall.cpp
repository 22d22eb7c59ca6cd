// Install: the product's uninstall key and its questions, then the data of
// every disk joined into one temporary archive, then the file installation.

#include <cstdint>
#include <memory>

#include "KesCompiledFile.h"
#include "KesDescriptionRules.h"
#include "KesPackageFormat.h"
#include "KesProductLock.h"
#include "KesProgress.h"
#include "KesRegistryText.h"
#include "KesSetup.h"
#include "KesSetupInstallSteps.h"
#include "KesTempCleanup.h"
#include "KesUninstallRecord.h"
#include "KesWin32File.h"
#include "KesZipExtractor.h"

namespace {

// Each disk and the file installation take 100 units of the bar; a count whose
// scale does not fit an int, or a negative one, cannot come from a sound package.
constexpr int32_t kMaxDiskCount = INT32_MAX / 100 - 1;

// Closes the product key on every way out of Install, exceptions included.
class ProductKeyCloser {
public:
    explicit ProductKeyCloser(HKEY& key) : hKey(key) {}
    ~ProductKeyCloser() {
        if (hKey) {
            RegCloseKey(hKey);
            hKey = nullptr;
        }
    }
    ProductKeyCloser(const ProductKeyCloser&) = delete;
    ProductKeyCloser& operator=(const ProductKeyCloser&) = delete;

private:
    HKEY& hKey;
};

}  // namespace

bool KesSetup::Install() {
    eResult = KesRunResult::Failed;
    if (info.iDiskCount < 0 || info.iDiskCount > kMaxDiskCount) {
        ReportError(10);
        return false;
    }
    const KesString caption(2u);
    const HWND owner = sheet.GetSheetWindow();
    ProductKeyCloser productKeyCloser(hProductKey);

    // Another run of this product (a setup, an uninstall) ends first: what
    // it left is what the questions and the count go by.
    const KesProductLock productLock(info.strProductName);
    if (!productLock.IsHeld() && bWizardCancelled) {
        eResult = KesRunResult::Cancelled;
        return false;
    }
    const bool productHeld = productLock.IsHeld();
    const LONG uninstallOpened =
        productHeld ? RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKesUninstallKey, 0, KEY_READ, &hUninstallKey)
                    : ERROR_SUCCESS;
    if (productHeld && uninstallOpened == ERROR_SUCCESS) {
        DWORD disposition = 0;
        char noClass[] = "";
        const bool created =
            KesIsValidProductName(static_cast<const char*>(info.strProductName)) &&
            RegCreateKeyExA(hUninstallKey, info.strProductName, 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_WRITE, nullptr, &hProductKey, &disposition) == ERROR_SUCCESS;
        bProductKeyExisted = created && disposition == REG_OPENED_EXISTING_KEY;
        int answer = IDYES;
        // Cancelled while the registry was held by another program: no questions.
        if (bWizardCancelled)
            answer = IDCANCEL;
        else if (!created) {
            hProductKey = nullptr;
            answer = MessageBoxA(owner, KesString(12u), caption, MB_ICONQUESTION | MB_YESNO);
        } else if (disposition == REG_OPENED_EXISTING_KEY) {
            KesString question;
            question.FormatText(13, static_cast<const char*>(info.strProductName));
            answer = MessageBoxA(owner, question, caption, MB_ICONQUESTION | MB_YESNO);
            // A key left by a run that never finished, or by a product
            // without an uninstaller, is no installation that was counted.
            bReinstall = answer == IDYES &&
                         KesProductNamesUninstaller(hUninstallKey,
                                                    static_cast<const char*>(info.strProductName));
        }
        if (answer == IDYES && hProductKey) {
            // A store that takes no value cannot record the installation.
            if (!KesWriteTextValue(hProductKey, kKesDisplayNameValue,
                                   static_cast<const char*>(info.strProductName)) &&
                !bWizardCancelled) {
                RegCloseKey(hProductKey);
                hProductKey = nullptr;
                bReinstall = false;
                ReportUnusableRegistry();
                answer = MessageBoxA(owner, KesString(12u), caption, MB_ICONQUESTION | MB_YESNO);
            }
        }
        RegCloseKey(hUninstallKey);
        hUninstallKey = nullptr;
        if (bWizardCancelled) {
            eResult = KesRunResult::Cancelled;
            return false;
        }
        if (answer != IDYES) {
            eResult = KesRunResult::Declined;
            return false;
        }
    } else if (bWizardCancelled) {
        eResult = KesRunResult::Cancelled;
        return false;
    } else if (!productHeld || uninstallOpened != ERROR_FILE_NOT_FOUND) {
        // A registry that cannot be read (damaged, not a store) or a product
        // that cannot be held is no machine without uninstall information:
        // the user decides, and the store stays as it is to be looked at.
        if (productHeld)
            ReportUnusableRegistry();
        if (MessageBoxA(owner, KesString(12u), caption, MB_ICONQUESTION | MB_YESNO) != IDYES) {
            eResult = KesRunResult::Declined;
            return false;
        }
    }

    sheet.SetCurrentPage(2);
    const int total = (info.iDiskCount + 1) * 100;
    pProgress->SetText(KesString(5u));
    pProgress->SetRange(0, total);

    // What killed runs left behind goes before this run adds its own.
    KesRemoveAbandonedTemporaries({"KST*.tmp", KesZipExtractor::kTemporaryPattern});
    const KesTempArchive archive;
    if (!archive.IsValid()) {
        ReportError(4);
        ReportError(10);
        return false;
    }
    // The user's own Cancel is no damage: the failed page says it was cancelled.
    if (!CopyDataStream(pPackage, archive.GetPath(), pProgress, false)) {
        if (!NoteCancel())
            ReportError(10);
        return false;
    }
    // Lets the first disk leave the drive.
    pPackage->Close();

    int offset = 0;
    for (int disk = 2; disk <= info.iDiskCount; ++disk) {
        KesString diskPath;
        if (!KesFindDiskFile(owner, strPackagePath, disk, diskPath)) {
            eResult = KesRunResult::Cancelled;
            return false;
        }
        const auto diskFile = std::make_unique<KesWin32File>(diskPath);
        if (!diskFile->Open(KesOpenRead)) {
            ReportError(1, static_cast<const char*>(diskPath));
            return false;
        }
        const auto container =
            std::make_unique<KesCompiledFile>(diskFile.get(), 0, false, KesInstallPackageType);
        if (!container->Open(false, false)) {
            ReportError(1, static_cast<const char*>(strPackagePath));
            return false;
        }
        offset -= 100;
        pProgress->SetPositionAndRange(0, offset, total + offset);
        if (!CopyDataStream(container.get(), archive.GetPath(), pProgress, true)) {
            if (!NoteCancel())
                ReportError(1, static_cast<const char*>(strPackagePath));
            return false;
        }
    }

    offset -= 100;
    pProgress->SetPositionAndRange(0, offset, total + offset);
    const bool installed = InstallFiles(archive.GetPath(), pProgress, hProductKey, bReinstall);
    if (installed)
        eResult = KesRunResult::Installed;
    return installed;
}

bool KesSetup::NoteCancel() {
    if (!pProgress->IsCancelled())
        return false;
    eResult = KesRunResult::Cancelled;
    return true;
}
