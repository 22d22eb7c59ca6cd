// Base of the wizard pages: binds one page dialog to one object, turns window
// messages and sheet notifications into virtual operations, and gives every
// page the side picture, the title font and the product name in its text.
#pragma once

#include "KesWindows.h"

class KesDIB;
class KesPropertySheet;
class KesSetup;

class KesPropertyPage {
public:
    explicit KesPropertyPage(int templateId);
    virtual ~KesPropertyPage();
    KesPropertyPage(const KesPropertyPage&) = delete;
    KesPropertyPage& operator=(const KesPropertyPage&) = delete;

    virtual int OnWizardNext();
    virtual int OnWizardBack();
    virtual int OnWizardFinish();
    virtual void OnInitDialog();
    virtual void OnSetActive();
    virtual void OnKillActive();
    virtual void OnShowWindow(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual int OnQueryCancel();
    virtual BOOL HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void PaintSidePicture();

    HPROPSHEETPAGE GetHandle() const { return hPage; }
    void SetSheet(KesPropertySheet* owner) { pSheet = owner; }

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The setup object registered for this thread.
    static KesSetup& Setup();

    PROPSHEETPAGEA description;
    HPROPSHEETPAGE hPage = nullptr;
    int iTemplateId;
    HWND hPageWindow = nullptr;
    KesDIB* pSidePicture = nullptr;
    KesPropertySheet* pSheet = nullptr;
    HFONT hTitleFont = nullptr;
};
