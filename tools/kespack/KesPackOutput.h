// Writing the tool's output files without leaving half-written ones behind.
#pragma once

#include <filesystem>
#include <string>

#include "KesFolderImage.h"

// Writes prefix and bytes to path through a temporary file beside it, so that
// an existing file is replaced whole or not at all.
void KesPackWriteFile(const std::filesystem::path& path, const std::string& prefix,
                      const KesBytes& bytes);
std::string KesPackReadFile(const std::filesystem::path& path);
