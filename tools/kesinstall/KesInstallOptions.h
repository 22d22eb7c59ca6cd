// The command line of kesinstall.
#pragma once

#include <string>
#include <vector>

struct KesInstallOptions {
    std::string target;       // the setup program or package (host path)
    std::string destination;  // --dir: an animation's destination, empty for its default
    bool reinstall = false;   // --reinstall: Yes to "already installed"
    // Nobody watches an unattended install: the finished page's box is
    // unticked unless --finish asks for it (--no-finish, the default, wins).
    bool finish = false;
    bool noFinish = false;
    std::string disks;        // --disks: where further disks are
    std::string log;          // --log: where the transcript goes
    std::string machine;      // --machine: the machine root
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program's name. False, with the problem in
// error, when they are not a valid command line.
bool KesParseInstallOptions(const std::vector<std::string>& arguments, KesInstallOptions& options,
                            std::string& error);
