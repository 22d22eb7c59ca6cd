/*
 * Starts a program in a forked child whose standard output and standard error both go to one
 * unlinked temporary file, then polls until the child ends or a deadline passes and reads that
 * file back as its output. KesStartProcess returns the pid and descriptor. KesWaitProcess reaps
 * the child and closes the descriptor, so each started process is waited for once. A failed start
 * carries pid -1 through to a result holding only a message.
 */
#include "KesProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

KesStartedProcess KesStartProcess(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& workingFolder,
                                  const std::map<std::string, std::string>& environment) {
    KesStartedProcess started;
    char outputName[] = "/tmp/kes-case-output-XXXXXX";
    const int outputFd = mkstemp(outputName);
    if (outputFd < 0)
        return started;
    // The name is removed at once; the file lives only while descriptors to it are open, so
    // nothing is left in /tmp.
    unlink(outputName);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execvp needs a null-terminated array.
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        // Both streams share one file offset, so their writes interleave in arrival order.
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        const int nullIn = open("/dev/null", O_RDONLY);
        dup2(nullIn, STDIN_FILENO);
        // Exit code 126 tells a bad working folder apart from an exec failure (127).
        if (chdir(workingFolder.c_str()) != 0)
            _exit(126);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        // This message lands in the output file, since stderr was already redirected.
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        _exit(127);
    }
    if (child < 0) {
        close(outputFd);
        return started;
    }
    started.pid = child;
    started.outputFd = outputFd;
    return started;
}

KesProcessResult KesWaitProcess(const KesStartedProcess& process, int timeoutSeconds) {
    KesProcessResult result;
    if (process.pid < 0) {
        result.output = "cannot start the program";
        return result;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // WNOHANG makes waitpid return 0 while the child runs; with 5 ms sleeps, a 10-second timeout
    // allows about 2000 polls.
    while (waitpid(process.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // The blocking waitpid reaps the killed child, and its status then records the signal.
            kill(process.pid, SIGKILL);
            waitpid(process.pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);

    // The child's writes left the shared offset at the end, so rewind before reading.
    lseek(process.outputFd, 0, SEEK_SET);
    char block[4096];
    ssize_t count = 0;
    while ((count = read(process.outputFd, block, sizeof block)) > 0)
        result.output.append(block, static_cast<size_t>(count));
    close(process.outputFd);
    return result;
}

KesProcessResult KesRunProcess(const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingFolder,
                               const std::map<std::string, std::string>& environment,
                               int timeoutSeconds) {
    return KesWaitProcess(KesStartProcess(arguments, workingFolder, environment), timeoutSeconds);
}
