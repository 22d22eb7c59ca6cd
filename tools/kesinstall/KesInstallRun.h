// Runs the setup program to its end as a process of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

struct KesSetupRun {
    bool started = false;
    int exitCode = -1;  // -1 when it did not exit by itself
    int signal = 0;     // the signal that ended it
    int passedOn = 0;   // the signal passed on to it, if one was
};

// arguments[0] is the program. environment is added to kesinstall's own.
// Standard input is empty; the outputs are kesinstall's. The first
// terminate, interrupt or hangup sent to kesinstall, even one that came
// before the setup started, is passed on to the setup, which takes it as the
// user's Cancel; later ones are not, so that the setup can wind down.
KesSetupRun KesRunSetup(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment);
