// Runs a command with at most MAX processes and threads at once (16, as
// every run of kov under test, unless given; tests/common/bound.h) and for
// at most SECONDS (60, as the end-to-end runner gives a run of kov under an
// emulator; 0: no limit), and ends whatever of it is left when it ends. A
// signal that would end this goes on to the command.
//   kov_bound [-n MAX] [-t SECONDS] [--here] COMMAND [ARG...]
// --here: where RLIMIT_NPROC bounds it, set in this user namespace, not in
// one of the run's own, for a command that makes user namespaces from this
// one's ids (this namespace should then hold the run alone).
// Its status is the command's; a command killed by a signal kills this
// with it. 124: the command ran out of time and was killed; 125: no bound
// could be set here.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "bound.h"

namespace {

pid_t command_pid = 0;
volatile std::sig_atomic_t out_of_time = 0;

// A signal to end the run goes on to the command, whose end ends this.
void pass_on(int signal)
{
    kill(command_pid, signal);
}

void time_is_up(int)
{
    out_of_time = 1;
    kill(command_pid, SIGKILL);
}

// The command's status, once it has ended and the bound with it.
int run_bounded(unsigned max, unsigned seconds, bool own_namespace, char **command)
{
    ProcessBound bound(max, own_namespace);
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
    std::signal(SIGALRM, time_is_up);
    alarm(seconds);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    alarm(0);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    unsigned max = kov_processes, seconds = 60;
    bool own_namespace = true;
    char **command = argv + 1;
    for (; argc > 2 && *command && command[1]; command += 2) {
        std::string option = *command;
        if (option == "-n")
            max = static_cast<unsigned>(std::stoul(command[1]));
        else if (option == "-t")
            seconds = static_cast<unsigned>(std::stoul(command[1]));
        else
            break;
    }
    if (*command && std::string(*command) == "--here") {
        own_namespace = false;
        command++;
    }
    if (!*command) {
        std::fprintf(stderr, "usage: kov_bound [-n MAX] [-t SECONDS] [--here] COMMAND [ARG...]\n");
        return 2;
    }
    int status = run_bounded(max, seconds, own_namespace, command);
    if (status < 0)
        return 125;
    if (out_of_time) {
        std::fprintf(stderr, "kov_bound: %s still ran after %u s and was killed\n", command[0],
                     seconds);
        return 124;
    }
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
