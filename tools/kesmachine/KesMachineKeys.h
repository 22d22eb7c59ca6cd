// Small registry helpers of the machine inspector's uninstall.
#pragma once

#include <string>

#include "KesRegistryText.h"
#include "KesWindows.h"

// A key closed on every way out.
class KesOpenKey {
public:
    KesOpenKey() = default;
    ~KesOpenKey();
    KesOpenKey(const KesOpenKey&) = delete;
    KesOpenKey& operator=(const KesOpenKey&) = delete;

    HKEY handle = nullptr;
};

// A registry result as a reader-friendly phrase.
std::string KesDescribeRegistryError(LONG result);
