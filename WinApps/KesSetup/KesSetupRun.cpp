/*
 * Runs one installation from a package path: the file is opened, read as an install-package
 * container, and its setup description is read. Only a whole description without refused faults
 * leads to the wizard, whose five pages are added and shown modally. The container lives on Run's
 * stack, so pPackage points at it only while Run is active, and KesBorrowedPackage resets it on
 * every return. eResult is Cancelled when the sheet opens; any other result must be set while the
 * sheet is shown.
 */
#include "KesCompiledFile.h"
#include "KesDescriptionRules.h"
#include "KesDirectoryPropertyPage.h"
#include "KesEmbeddedFile.h"
#include "KesFinishedFailedPropertyPage.h"
#include "KesFinishedPropertyPage.h"
#include "KesMessagePropertyPage.h"
#include "KesPackageFormat.h"
#include "KesProgressPropertyPage.h"
#include "KesSetup.h"
#include "KesSetupWait.h"

namespace {

// Clears the borrowed container pointer on every way out of the run.
class KesBorrowedPackage {
public:
    // Copying is deleted so that no second object clears the same slot.
    KesBorrowedPackage(KesCompiledFile*& slot, KesCompiledFile* package) : pSlot(slot) {
        pSlot = package;
    }
    ~KesBorrowedPackage() { pSlot = nullptr; }
    KesBorrowedPackage(const KesBorrowedPackage&) = delete;
    KesBorrowedPackage& operator=(const KesBorrowedPackage&) = delete;

private:
    KesCompiledFile*& pSlot;
};

}  // namespace

void KesSetup::Run(const char* path) {
    strPackagePath = path;
    KesEmbeddedFile packageFile(strPackagePath);
    if (!packageFile.Open(KesOpenRead)) {
        ReportError(1, static_cast<const char*>(strPackagePath));
        return;
    }
    KesCompiledFile container(&packageFile, 0, false, KesInstallPackageType);
    if (!container.Open(false, false)) {
        ReportError(1, static_cast<const char*>(strPackagePath));
        return;
    }
    KesBorrowedPackage borrowed(pPackage, &container);
    // ReadSetupInfo shows no message itself, so a description that is not whole ends the run
    // silently.
    if (!ReadSetupInfo())
        return;
    // Two main files, no main file, a file installed twice over itself, two
    // uninstallers: no sound package holds them.
    if (bDescriptionRefused) {
        ReportError(1, static_cast<const char*>(strPackagePath));
        return;
    }

    // Pages are added in the index order of KesWizardPages.h: welcome 0, destination 1, progress
    // 2, finished 3, failed 4.
    sheet.AddPage(new KesMessagePropertyPage(!bAnimation));
    sheet.AddPage(new KesDirectoryPropertyPage());
    auto* progressPage = new KesProgressPropertyPage();
    sheet.AddPage(progressPage);
    // The wait procedure reads pProgress to give a wait up once the progress page is cancelled.
    pProgress = progressPage;
    sheet.AddPage(new KesFinishedPropertyPage(!bAnimation));
    sheet.AddPage(new KesFinishedFailedPropertyPage());
    eResult = KesRunResult::Cancelled;
    // Built before Show and destroyed after it returns, so every wait during the wizard pumps
    // messages and honours Cancel.
    const KesSetupWait waitsKeepTheWizard(*this);
    sheet.Show(nullptr);
}

// Failed, and any value outside the four named ones, gives "failed".
const char* KesRunResultName(KesRunResult result) {
    switch (result) {
    case KesRunResult::Installed:
        return "installed";
    case KesRunResult::Cancelled:
        return "cancelled";
    case KesRunResult::Declined:
        return "declined";
    case KesRunResult::Failed:
        break;
    }
    return "failed";
}

bool KesSetup::ReadSetupInfo() {
    KesSetupDescription description;
    bool whole = false;
    try {
        whole = KesReadSetupDescription(*pPackage, description) == KesDescriptionRead::Whole;
    } catch (...) {
        // Whatever else stops the reading ends the program as silently.
    }
    // The records read stay with the setup object, also when the rest failed.
    info = description.info;
    // AddHead reverses the records: the last one read ends up first in files.
    for (const KesSetupFile& file : description.files)
        files.AddHead(new KesSetupFile(file));
    if (!whole)
        return false;
    // Faults are checked only on a whole description; Run refuses the package when any is found.
    bDescriptionRefused = !KesRefusedDescriptionFaults(description).empty();
    strMainFile = description.MainFile().c_str();
    bAnimation = description.IsAnimation();
    return true;
}
