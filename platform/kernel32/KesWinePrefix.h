// Recognising a machine root that is a Wine prefix, and what the prefix says
// of itself: its drives (dosdevices/), its architecture (system.reg) and its
// folders as a 32-bit program sees them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "KesMachine.h"
#include "KesMachinePaths.h"

namespace kes::kernel32 {

struct PrefixRecognition {
    bool isPrefix = false;
    std::string problem;  // why the root cannot be used; empty when it can
    machine::WinePrefix prefix;
};

// A root holding none of system.reg, drive_c and dosdevices/ is a modelled
// machine; one holding all three, with a readable architecture, owned by this
// user and naming a drive C:, is a prefix; anything in between is refused.
PrefixRecognition RecognisePrefix(const std::filesystem::path& root);

// The prefix's drives from dosdevices/ ("c:" -> ../drive_c): C: first, then
// the others in letter order. A drive whose folder is the host's root takes no
// writes, as the modelled machine's host drive.
std::vector<Drive> PrefixDrives(const std::filesystem::path& root);

// The Windows-1252 text of a value of [Environment] in the prefix's user.reg
// ("TEMP"), as stored; empty when absent or written in a form not read here.
std::string PrefixEnvironmentValue(const std::filesystem::path& root, std::string_view name);

}  // namespace kes::kernel32
