// Text values of the registry as the products' records hold them.
#pragma once

#include <string>

#include "KesWin32Types.h"

// A text value (REG_SZ or REG_EXPAND_SZ) without its terminator; false when
// there is no text value of that name.
bool KesReadTextValue(HKEY key, const char* name, std::string& text);

// Writes a REG_SZ value with its terminator; false when it was not written.
bool KesWriteTextValue(HKEY key, const char* name, const std::string& text);
