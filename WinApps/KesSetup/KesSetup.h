// The setup application: opens the package, reads its description, runs the
// wizard, and does the installation and the finish actions the pages ask for.
#pragma once

#include "KesApp.h"
#include "KesPropertySheet.h"
#include "KesPtrList.h"
#include "KesSetupFile.h"
#include "KesSetupInfo.h"
#include "KesString.h"
#include "KesWindows.h"

class KesCompiledFile;
class KesProgress;

// How a run ended, as the user's side is told when it is over.
enum class KesRunResult { Installed, Failed, Cancelled, Declined };

// "installed", "failed", "cancelled", "declined".
const char* KesRunResultName(KesRunResult result);

class KesSetup : public KesApp {
public:
    explicit KesSetup(HINSTANCE instance);
    ~KesSetup() override;
    KesSetup(const KesSetup&) = delete;
    KesSetup& operator=(const KesSetup&) = delete;

    HINSTANCE GetInstance() override;

    // The whole setup over the package at path; returns when the wizard has
    // closed or the package was refused.
    void Run(const char* path);
    // Reads entry 1 of the package into info and files; false, silently, when
    // the description cannot be read completely. bDescriptionRefused tells
    // whether it breaks a rule of descriptions (KesDescriptionRules.h), which
    // Run refuses with message 1.
    bool ReadSetupInfo();

    // Uninstall key and questions, data assembly over all disks, then the
    // file installation; true when every file was installed.
    bool Install();
    // Appends (or, without append, writes afresh) folder 2 of the container to
    // the temporary archive.
    bool CopyDataStream(KesCompiledFile* container, const char* archivePath, KesProgress* progress,
                        bool append);
    bool InstallFiles(const char* archivePath, KesProgress* progress, HKEY productKey,
                      bool reinstall);
    bool CopyIfNewer(const char* source, const char* target);
    // A copy that stopped because the user cancelled ends the run as
    // cancelled: true, and nothing is reported.
    bool NoteCancel();

    void SetAsScreenSaver();
    void RunAnimation();

    // A warning box with text id of the string table formatted with the
    // further arguments, under the caption "Setup".
    void ReportError(UINT id, ...);
    // A warning box showing text as it is, under the caption "Setup". The text
    // comes from outside the string table, so it is never used as a format.
    void ReportText(const char* text);
    // Message 17: the registry's store cannot be read or written, named by its file.
    void ReportUnusableRegistry();
    // The program-files directory of the machine, or "C:\".
    KesString GetDefaultDirectory();

    KesPropertySheet sheet;
    HINSTANCE hInstance;
    KesSetupInfo info;
    KesPtrList<KesSetupFile> files;
    KesProgress* pProgress = nullptr;
    KesCompiledFile* pPackage = nullptr;
    KesString strPackagePath;
    HKEY hUninstallKey = nullptr;
    HKEY hProductKey = nullptr;
    bool bReinstall = false;
    bool bProductKeyExisted = false;  // before this run: it may hold values of an earlier one
    // The user cancelled the wizard (while a page worked, a wait was given up).
    bool bWizardCancelled = false;
    KesString strMainFile;
    bool bDescriptionRefused = false;
    bool bAnimation = false;
    // Failed until the wizard shows; cancelled while no installation ran.
    KesRunResult eResult = KesRunResult::Failed;
    // The files installed when the user cancelled among them.
    int iInstalledFiles = 0;
};
