// The fields of the setup description as stored: numbers are 32-bit
// little-endian, a text is its 32-bit length and that many bytes
// (KesFolderFile::ReadString reads it back).
#pragma once

#include <cstdint>

#include "KesFolderImage.h"

class KesFolderFile;
class KesString;

// Exceptions of the file library pass through.
uint32_t KesReadDescriptionNumber(KesFolderFile& folder);
void KesPutDescriptionNumber(KesBytes& out, uint32_t value);
void KesPutDescriptionText(KesBytes& out, const KesString& text);
