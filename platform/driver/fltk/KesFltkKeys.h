// The key of the fltk event being handled, as the model hears keys.
#pragma once

#include "KesKeyStroke.h"

// False for a modifier pressed alone and keys the model has no name for.
bool KesFltkEventKeyStroke(KesKeyStroke& stroke);
// Keys the dialog decides on even where an edit has the focus: Tab,
// Return, Escape and Alt with a key.
bool KesFltkIsDialogKey(const KesKeyStroke& stroke);
