#include "KesProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

KesProcessResult KesRunProcess(const std::vector<std::string>& arguments,
                               const std::filesystem::path& workingFolder,
                               const std::map<std::string, std::string>& environment,
                               int timeoutSeconds) {
    KesProcessResult result;
    char outputName[] = "/tmp/kes-case-output-XXXXXX";
    const int outputFd = mkstemp(outputName);
    if (outputFd < 0) {
        result.output = "cannot make an output file";
        return result;
    }
    unlink(outputName);

    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
        const int nullIn = open("/dev/null", O_RDONLY);
        dup2(nullIn, STDIN_FILENO);
        if (chdir(workingFolder.c_str()) != 0)
            _exit(126);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);

    lseek(outputFd, 0, SEEK_SET);
    char block[4096];
    ssize_t count = 0;
    while ((count = read(outputFd, block, sizeof block)) > 0)
        result.output.append(block, static_cast<size_t>(count));
    close(outputFd);
    return result;
}
