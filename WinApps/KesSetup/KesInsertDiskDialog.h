// Asks the user to insert a further disk of the package, showing where its
// file will be looked for; the location can be typed or browsed for.
#pragma once

#include "KesAPIDialog.h"
#include "KesString.h"

class KesInsertDiskDialog : public KesAPIDialog {
public:
    KesInsertDiskDialog(HWND parent, int diskNumber);

    void OnInitDialog() override;
    void OnOK() override;
    void OnCommand(int id, LPARAM lParam) override;

    // Set by the caller before DoModal; after OK, what the user chose.
    KesString strLocation;

private:
    void ReadLocation();

    int iDiskNumber;
};
