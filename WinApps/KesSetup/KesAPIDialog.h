// Base of the program's modal dialogs: runs a dialog resource modally, binds
// its window to the object and turns initialisation, OK, Cancel and other
// commands into virtual operations.
#pragma once

#include "KesWindows.h"

class KesAPIDialog {
public:
    KesAPIDialog(int templateId, HWND parent);
    virtual ~KesAPIDialog();
    KesAPIDialog(const KesAPIDialog&) = delete;
    KesAPIDialog& operator=(const KesAPIDialog&) = delete;

    // IDOK or IDCANCEL as the dialog ended, or -1 when it could not be opened.
    int DoModal();

    virtual bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnInitDialog();
    virtual void OnCommand(int id, LPARAM lParam);

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND hDialog = nullptr;
    int iTemplateId;
    HWND hParent;
};
