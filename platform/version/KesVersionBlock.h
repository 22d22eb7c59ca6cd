// The version block as GetFileVersionInfoA hands it out: the raw resource
// (a tree of UTF-16 nodes) followed by an area that holds the Windows-1252
// copies of its text values, so that VerQueryValueA can return ANSI texts.
#pragma once

#include <cstdint>
#include <vector>

#include "KesWin32Types.h"

// Bytes the caller needs for a raw resource of this length.
DWORD KesVersionBlockSize(size_t rawLength);

// Lays the raw resource and its ANSI texts into out (KesVersionBlockSize bytes).
void KesFillVersionBlock(const std::vector<uint8_t>& raw, uint8_t* out);

// Finds a value by its path of keys ("\", "\VarFileInfo\Translation",
// "\StringFileInfo\040904B0\FileVersion"); keys compare without letter case.
bool KesFindVersionValue(const uint8_t* block, const char* subBlock, const void** value,
                         UINT* length);
