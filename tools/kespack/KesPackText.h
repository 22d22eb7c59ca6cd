// Small text helpers of the manifest and container-description readers.
#pragma once

#include <cstdint>
#include <string>

std::string KesPackTrim(const std::string& text);
std::string KesPackLower(std::string text);
// A decimal or 0x-prefixed number; std::runtime_error naming what otherwise.
uint64_t KesPackNumber(const std::string& text, const char* what);
