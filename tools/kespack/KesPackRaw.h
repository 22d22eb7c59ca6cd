// Raw containers for tests and experiments: any entries, keys, nested keyed
// folders, unkeyed items and empty slots, from an indented description.
#pragma once

#include <filesystem>
#include <string>

#include "KesFolderImage.h"

// std::runtime_error names the line of the first fault; file: values are
// read relative to baseFolder.
KesBytes KesPackBuildRaw(const std::string& text, const std::filesystem::path& baseFolder);
