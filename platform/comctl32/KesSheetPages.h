// Property sheet page handles: each holds the sheet's own copy of the page
// record, whose address the page's WM_INITDIALOG receives.
#pragma once

#include "KesWindows.h"

namespace kes::comctl32 {

struct SheetPage {
    PROPSHEETPAGEA record = {};
};

// Null for a handle that CreatePropertySheetPageA did not make or that is destroyed.
SheetPage* FindPage(HPROPSHEETPAGE handle);
// The page's dialog template, or null when it cannot be found.
const KesDialogTemplate* PageTemplate(const SheetPage& page);

}  // namespace kes::comctl32
