// Child processes for tests that need more than one: the child runs body and
// ends with its result, without the parent's exit handlers.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

template <typename Body>
pid_t KesSpawn(Body body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    return child;
}

// The child's exit status, once it has ended; -1 when it did not exit.
inline int KesExitStatus(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
