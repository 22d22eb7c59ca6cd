/*
 * Runs the setup program as a forked child with standard input on /dev/null and the given
 * variables added to its environment, waits for it to end, and reports whether it exited or was
 * signalled. While it runs, SIGTERM, SIGINT and SIGHUP go to PassOn. PassOn and the parent share
 * gSetup, gPending and gPassedOn, so that only the first such signal is forwarded, even one that
 * came before fork returned. The earlier handlers are put back in the child before exec and in the
 * parent after the wait.
 */
#include "KesInstallRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// The child's pid while the setup runs, and 0 before fork and after the wait; PassOn reads it to
// choose between forwarding and holding a signal.
volatile sig_atomic_t gSetup = 0;
// A signal that came before the setup was there to take it, and the one
// passed on: the setup takes a second one as the end, not as Cancel.
volatile sig_atomic_t gPending = 0;
volatile sig_atomic_t gPassedOn = 0;

// Forwards at most one signal; while no child is known, each new signal overwrites gPending, so
// only the latest is kept.
void PassOn(int signal) {
    if (gSetup > 0 && !gPassedOn) {
        gPassedOn = signal;
        kill(static_cast<pid_t>(gSetup), signal);
    } else if (gSetup <= 0) {
        gPending = signal;
    }
}

}  // namespace

KesSetupRun KesRunSetup(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment) {
    KesSetupRun run;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    struct sigaction passOn {};
    passOn.sa_handler = PassOn;
    sigemptyset(&passOn.sa_mask);
    struct sigaction previous[3]{};
    const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
    // The handlers are installed before fork, so a signal between fork and the assignment of
    // gSetup is held in gPending rather than lost.
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &passOn, &previous[i]);

    const pid_t child = fork();
    if (child == 0) {
        // A group of its own: a terminal's interrupt reaches it once, through us.
        setpgid(0, 0);
        for (int i = 0; i < 3; ++i)
            sigaction(signals[i], &previous[i], nullptr);
        const int empty = open("/dev/null", O_RDONLY);
        dup2(empty, STDIN_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        std::fprintf(stderr, "kesinstall: cannot run %s\n", argv[0]);
        _exit(127);
    }
    if (child > 0) {
        gSetup = child;
        if (gPending && !gPassedOn) {
            gPassedOn = gPending;
            kill(child, gPending);
        }
        run.started = true;
        int status = 0;
        // sa_flags is zero, so a forwarded signal can interrupt waitpid; EINTR only means "wait
        // again".
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        gSetup = 0;
        run.passedOn = gPassedOn;
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &previous[i], nullptr);
    return run;
}
