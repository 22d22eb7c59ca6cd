// Runs the setup program to its end as a process of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

struct KesSetupRun {
    bool started = false;
    int exitCode = -1;  // -1 when it did not exit by itself
    int signal = 0;     // the signal that ended it
};

// arguments[0] is the program. environment is added to kesinstall's own.
// Standard input is empty; the outputs are kesinstall's. A terminate,
// interrupt or hangup sent to kesinstall is passed on to the setup, which
// takes it as the user's Cancel.
KesSetupRun KesRunSetup(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment);
