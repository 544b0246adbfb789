// Runs a command with at most MAX processes and threads at once (16, as
// every run of kov under test, unless given; tests/common/bound.h), and
// ends whatever of it is left when it ends. A signal that would end this
// goes on to the command.
//   kov_bound [-n MAX] COMMAND [ARG...]
// Its status is the command's; a command killed by a signal kills this
// with it. 125: no bound could be set here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "bound.h"

namespace {

pid_t command_pid = 0;

// A signal to end the run goes on to the command, whose end ends this.
void pass_on(int signal)
{
    kill(command_pid, signal);
}

// The command's status, once it has ended and the bound with it.
int run_bounded(unsigned max, char **command)
{
    ProcessBound bound(max);
    pid_t child = fork();
    if (child < 0) {
        std::perror("kov_bound: fork");
        return -1;
    }
    if (child == 0) {
        std::string why = bound.enter();
        if (!why.empty()) {
            std::fprintf(stderr, "kov_bound: %s\n", why.c_str());
            _exit(125);
        }
        execvp(command[0], command);
        std::perror("kov_bound: exec");
        _exit(127);
    }
    command_pid = child;
    for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
        std::signal(signal, pass_on);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned max = kov_processes;
    char **command = argv + 1;
    if (argc > 2 && std::string(argv[1]) == "-n") {
        max = static_cast<unsigned>(std::stoul(argv[2]));
        command += 2;
    }
    if (!*command) {
        std::fprintf(stderr, "usage: kov_bound [-n MAX] COMMAND [ARG...]\n");
        return 2;
    }
    int status = run_bounded(max, command);
    if (status < 0)
        return 125;
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
