// A bound on the processes of a run of kov under test: a kov whose exit
// became fork (exit's number plus one is fork on four processors) forks
// without end, and unbounded would fill the machine's pid table. Bounded,
// its forks fail once the run holds `max` processes and threads, and its
// test fails while the machine stays whole. Used by the end-to-end runner
// for every run of kov, and by tests/lib/bound for the stages' own runs.
//
// The kernel offers two such bounds, and spares root from the one that
// any user may set:
//   - pids.max of a pids cgroup of the run's own, for whoever may make one
//     (the machine's root);
//   - RLIMIT_NPROC, in a user namespace of the run's own, where it counts
//     the run's processes alone; the kernel does not apply it to the
//     machine's root (uid 0) or to a holder of CAP_SYS_ADMIN or
//     CAP_SYS_RESOURCE, but a plain user, root only of a user namespace
//     (as the tests' network namespace makes them), is bounded by it.
// Either way the bound proves itself before the command starts: set to one
// process, the run's first, a fork must fail. Where it does not, the run
// does not start.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// The processes and threads that a run of kov may hold at once: kov makes
// none, an emulator starts a thread or two of its own, strace is one more.
inline constexpr unsigned kov_processes = 16;

class ProcessBound {
public:
    // In the parent, before the fork: a pids cgroup, where one can be made.
    explicit ProcessBound(unsigned max) : max_(max)
    {
        static std::atomic<unsigned> made = 0;
        std::string top = pids_hierarchy();
        if (top.empty())
            return;
        sweep(top);
        std::string dir = top + "/kov-bound-" + std::to_string(getpid()) + "-" +
                          std::to_string(made++);
        if (mkdir(dir.c_str(), 0755) != 0)
            return; // not ours to make: RLIMIT_NPROC then
        if (!write_whole(dir + "/pids.max", "1")) {
            rmdir(dir.c_str());
            return;
        }
        cgroup_ = dir;
    }
    ProcessBound(const ProcessBound &) = delete;
    ProcessBound &operator=(const ProcessBound &) = delete;

    // In the child, before it starts the command (and before any chroot):
    // enters the bound and proves it; empty, or why the run cannot start.
    std::string enter() const
    {
        if (!cgroup_.empty()) {
            if (!write_whole(cgroup_ + "/cgroup.procs", std::to_string(getpid())))
                return "cannot enter " + cgroup_ + ": " + std::strerror(errno);
            std::string why = prove("pids.max at 1");
            if (why.empty() && !write_whole(cgroup_ + "/pids.max", std::to_string(max_)))
                why = "cannot set " + cgroup_ + "/pids.max: " + std::strerror(errno);
            return why;
        }
        std::string why = own_user_namespace();
        if (!why.empty())
            return why;
        rlimit limit{};
        getrlimit(RLIMIT_NPROC, &limit);
        limit.rlim_max = std::min<rlim_t>(limit.rlim_max, max_);
        limit.rlim_cur = 1;
        if (setrlimit(RLIMIT_NPROC, &limit) != 0)
            return std::string("setrlimit(RLIMIT_NPROC): ") + std::strerror(errno);
        why = prove("RLIMIT_NPROC at 1 in a user namespace of its own");
        limit.rlim_cur = limit.rlim_max;
        if (why.empty() && setrlimit(RLIMIT_NPROC, &limit) != 0)
            why = std::string("setrlimit(RLIMIT_NPROC): ") + std::strerror(errno);
        return why;
    }

    // In the parent, once the child is reaped: ends whatever it left in its
    // cgroup (children that outlived it) and removes the cgroup.
    ~ProcessBound()
    {
        if (cgroup_.empty())
            return;
        write_whole(cgroup_ + "/pids.max", "0"); // so that none can fork into a place freed
        for (int tries = 0; rmdir(cgroup_.c_str()) != 0 && errno == EBUSY && tries < 500;
             tries++) {
            std::ifstream procs(cgroup_ + "/cgroup.procs");
            for (pid_t pid; procs >> pid;)
                kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    unsigned max_;
    std::string cgroup_; // the run's pids cgroup; empty: RLIMIT_NPROC bounds it

    static bool write_whole(const std::string &path, const std::string &text)
    {
        int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return close(fd) == 0 && whole;
    }

    // Where the pids controller's hierarchy is mounted: a cgroup file
    // system with the option pids (version 1), or the unified one with
    // pids among its controllers; empty where there is none.
    static std::string pids_hierarchy()
    {
        std::ifstream mounts("/proc/self/mountinfo");
        std::string unified;
        for (std::string line; std::getline(mounts, line);) {
            std::istringstream fields(line);
            std::string field, point, type, source, options;
            for (int i = 0; i < 5; i++)
                fields >> field;
            point = field;
            while (fields >> field && field != "-") {
            }
            fields >> type >> source >> options;
            if (type == "cgroup" && ("," + options + ",").find(",pids,") != std::string::npos)
                return point;
            if (type == "cgroup2" && unified.empty())
                unified = point;
        }
        std::string controllers;
        std::getline(std::ifstream(unified + "/cgroup.subtree_control"), controllers);
        return (" " + controllers + " ").find(" pids ") != std::string::npos ? unified : "";
    }

    // Removes the cgroups that runs left behind when they were killed
    // before they could (their maker gone, no process in them).
    static void sweep(const std::string &top)
    {
        DIR *dir = opendir(top.c_str());
        if (!dir)
            return;
        while (dirent *entry = readdir(dir)) {
            pid_t maker = 0;
            if (std::sscanf(entry->d_name, "kov-bound-%d-", &maker) == 1 && maker > 0 &&
                kill(maker, 0) != 0 && errno == ESRCH)
                rmdir((top + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }

    // With the bound at one process, this one, a fork must fail.
    static std::string prove(const char *bound)
    {
        pid_t probe = fork();
        if (probe == 0)
            _exit(0);
        if (probe > 0) {
            waitpid(probe, nullptr, 0);
            return std::string("a fork went through under ") + bound + ": no bound holds here";
        }
        if (errno != EAGAIN)
            return std::string("fork: ") + std::strerror(errno);
        return "";
    }

    // This process in a new user namespace, root there as the user it was
    // (its uid and gid there map to its own here), with no groups to set:
    // a helper left in the user namespace it came from writes the maps, as
    // a process there must. (A user may map its own ids alone, and its
    // gid only once setgroups is denied.)
    static std::string own_user_namespace()
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return std::string("pipe: ") + std::strerror(errno);
        std::string proc = "/proc/" + std::to_string(getpid());
        std::string uids = "0 " + std::to_string(getuid()) + " 1";
        std::string gids = "0 " + std::to_string(getgid()) + " 1";
        pid_t helper = fork();
        if (helper < 0)
            return std::string("fork: ") + std::strerror(errno);
        if (helper == 0) {
            close(ready[1]);
            char go;
            bool mapped = read(ready[0], &go, 1) == 1 &&
                          write_whole(proc + "/setgroups", "deny") &&
                          write_whole(proc + "/uid_map", uids) &&
                          write_whole(proc + "/gid_map", gids);
            _exit(mapped ? 0 : 1);
        }
        close(ready[0]);
        std::string why;
        if (unshare(CLONE_NEWUSER) != 0)
            why = std::string("unshare(CLONE_NEWUSER): ") + std::strerror(errno);
        else if (write(ready[1], "x", 1) != 1)
            why = "cannot tell the helper to map the ids";
        close(ready[1]);
        int status = 0;
        waitpid(helper, &status, 0);
        if (why.empty() && status != 0)
            why = "cannot map the ids of a user namespace of its own";
        return why;
    }
};
