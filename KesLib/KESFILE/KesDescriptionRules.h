// What the setup requires of a description beyond its bytes: one home for the
// rules, so that kespack and kesinfo --test refuse what the setup refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KesSetupDescription.h"

struct KesDescriptionFault {
    std::string rule;     // the rule broken, in a few words
    std::string message;  // what breaks it
    int record = -1;      // the record (stored order) it is about; -1: the header
};

// A product name names the product's uninstall key: 1 to 255 characters
// (Windows-1252 bytes) and no backslash. The setup asks whether to install
// without uninstall information when it is not.
bool KesIsValidProductName(std::string_view name);

// Every rule the description breaks, in record order: the product name, one
// main file (main or main-alt), each file named once for its folder, at most
// one uninstaller.
std::vector<KesDescriptionFault> KesDescriptionFaults(const KesSetupDescription& description);

// The faults the setup refuses a description for before the wizard: all but
// the product name's, which it asks about instead.
std::vector<KesDescriptionFault> KesRefusedDescriptionFaults(
    const KesSetupDescription& description);
