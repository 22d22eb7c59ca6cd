// The wizard: a modal wizard-style property sheet over the pages added to it.
#pragma once

#include "KesPtrList.h"
#include "KesWindows.h"

class KesPropertyPage;

class KesPropertySheet {
public:
    static constexpr int kMaxPages = 20;

    KesPropertySheet();
    ~KesPropertySheet();
    KesPropertySheet(const KesPropertySheet&) = delete;
    KesPropertySheet& operator=(const KesPropertySheet&) = delete;

    // Takes ownership of page; returns the new page count.
    int AddPage(KesPropertyPage* page);
    // Runs the wizard modally; returns when it has closed.
    void Show(HWND parent);
    void SetCurrentPage(int index);
    void SetWizardButtons(DWORD flags);
    void End();
    // Centres the wizard on the primary screen.
    void Centre();
    // Destroys every page.
    void Clear();

    // The wizard window; null until the sheet has initialised.
    HWND GetSheetWindow() const { return hSheetWindow; }

private:
    static int CALLBACK SheetCallback(HWND window, UINT message, LPARAM lParam);

    KesPtrList<KesPropertyPage> pages;
    PROPSHEETHEADERA header;
    HWND hSheetWindow = nullptr;
    HPROPSHEETPAGE pageHandles[kMaxPages];
};
