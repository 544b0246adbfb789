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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The processes and threads that a run of kov may hold at once: kov makes
// none, an emulator starts a thread or two of its own, strace is one more.
inline constexpr unsigned kov_processes = 16;

class ProcessBound {
public:
    // In the parent, before the fork: a pids cgroup, where one can be made.
    // Where none can, RLIMIT_NPROC, in a user namespace of the run's own;
    // or, for a command that makes user namespaces of its own from the ids
    // of the caller's (own_namespace false), in the caller's, which then
    // should hold this run alone: there it counts every process of the
    // user.
    explicit ProcessBound(unsigned max, bool own_namespace = true)
        : max_(max), own_namespace_(own_namespace)
    {
        static std::atomic<unsigned> made = 0;
        std::string top = pids_hierarchy();
        if (!top.empty())
            sweep();
        name_ = "kov-bound-" + std::to_string(getpid()) + "-" + std::to_string(made++);
        std::string dir = top + "/" + name_;
        if (mkdir(dir.c_str(), 0755) == 0) {
            if (write_whole(dir + "/pids.max", "1"))
                cgroup_ = dir;
            else
                rmdir(dir.c_str());
        }
        // not ours to make: RLIMIT_NPROC then, and the child tells which
        // user namespace is the run's
        if (cgroup_.empty() && own_namespace_ && pipe2(told_, O_CLOEXEC | O_NONBLOCK) != 0)
            told_[0] = told_[1] = -1;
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
        if (own_namespace_) {
            std::string why = own_user_namespace();
            if (!why.empty())
                return why;
            struct stat own {};
            if (stat("/proc/self/ns/user", &own) != 0 ||
                write(told_[1], &own.st_ino, sizeof own.st_ino) != sizeof own.st_ino)
                return "cannot tell which user namespace is the run's";
        }
        rlimit limit{};
        getrlimit(RLIMIT_NPROC, &limit);
        limit.rlim_max = std::min<rlim_t>(limit.rlim_max, max_);
        limit.rlim_cur = 1;
        if (setrlimit(RLIMIT_NPROC, &limit) != 0)
            return std::string("setrlimit(RLIMIT_NPROC): ") + std::strerror(errno);
        std::string why = prove(own_namespace_ ? "RLIMIT_NPROC at 1 in a user namespace of its own"
                                              : "RLIMIT_NPROC at 1");
        limit.rlim_cur = limit.rlim_max;
        if (why.empty() && setrlimit(RLIMIT_NPROC, &limit) != 0)
            why = std::string("setrlimit(RLIMIT_NPROC): ") + std::strerror(errno);
        return why;
    }

    // In the parent, once the child is reaped: ends whatever it left (its
    // children that outlived it), in its cgroup or its user namespace, and
    // removes the cgroup, with those that a container runtime made below
    // it (in every hierarchy, where each controller has its own).
    ~ProcessBound()
    {
        if (cgroup_.empty()) {
            end_user_namespace();
            return;
        }
        write_whole(cgroup_ + "/pids.max", "0"); // so that none can fork into a place freed
        for (int tries = 0; !remove_tree(cgroup_) && tries < 500; tries++) {
            end_all(cgroup_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        for (const Mount &m : cgroup_file_systems())
            remove_tree(m.point + "/" + name_);
    }

private:
    unsigned max_;
    bool own_namespace_;
    std::string name_;   // of its cgroup, the same in every hierarchy
    std::string cgroup_; // the run's pids cgroup; empty: RLIMIT_NPROC bounds it
    int told_[2] = {-1, -1}; // where the child tells its user namespace

    // Kills the processes left in the run's user namespace, if it had one.
    void end_user_namespace()
    {
        ino_t run = 0;
        bool known = told_[0] >= 0 && read(told_[0], &run, sizeof run) == sizeof run;
        for (int fd : told_)
            if (fd >= 0)
                close(fd);
        for (int tries = 0; known && tries < 500; tries++) {
            bool left = false;
            for (const std::string &dir : below("/proc")) {
                struct stat ns {};
                pid_t pid = std::atoi(dir.c_str() + 6);
                if (pid > 0 && stat((dir + "/ns/user").c_str(), &ns) == 0 && ns.st_ino == run) {
                    kill(pid, SIGKILL);
                    left = true;
                }
            }
            if (!left)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static bool write_whole(const std::string &path, const std::string &text)
    {
        int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return close(fd) == 0 && whole;
    }

    // A cgroup file system: where it is mounted, its type (cgroup: a
    // version 1 hierarchy, cgroup2: the unified one) and its options (a
    // version 1 hierarchy's controllers among them).
    struct Mount {
        std::string point, type, options;
    };
    static std::vector<Mount> cgroup_file_systems()
    {
        std::vector<Mount> found;
        std::ifstream mounts("/proc/self/mountinfo");
        for (std::string line; std::getline(mounts, line);) {
            std::istringstream fields(line);
            std::string field, source;
            Mount m;
            for (int i = 0; i < 5; i++)
                fields >> m.point;
            while (fields >> field && field != "-") {
            }
            fields >> m.type >> source >> m.options;
            if (m.type == "cgroup" || m.type == "cgroup2")
                found.push_back(m);
        }
        return found;
    }

    // Where the pids controller's hierarchy is mounted: a version 1 one
    // with the option pids, or the unified one with pids among its
    // controllers; empty where there is none.
    static std::string pids_hierarchy()
    {
        std::string unified;
        for (const Mount &m : cgroup_file_systems()) {
            if (m.type == "cgroup" && ("," + m.options + ",").find(",pids,") != std::string::npos)
                return m.point;
            if (m.type == "cgroup2" && unified.empty())
                unified = m.point;
        }
        std::string controllers;
        std::getline(std::ifstream(unified + "/cgroup.subtree_control"), controllers);
        return (" " + controllers + " ").find(" pids ") != std::string::npos ? unified : "";
    }

    // The cgroups just below dir.
    static std::vector<std::string> below(const std::string &dir)
    {
        std::vector<std::string> found;
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *entry = readdir(d))
                if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
                    found.push_back(dir + "/" + entry->d_name);
            closedir(d);
        }
        return found;
    }

    // Removes a cgroup and those below it, the lowest first; false while a
    // process is left in it (a cgroup with one cannot be removed).
    static bool remove_tree(const std::string &dir)
    {
        for (const std::string &lower : below(dir))
            remove_tree(lower);
        return rmdir(dir.c_str()) == 0 || errno == ENOENT;
    }

    // Kills every process in a cgroup and in those below it.
    static void end_all(const std::string &dir)
    {
        std::ifstream procs(dir + "/cgroup.procs");
        for (pid_t pid; procs >> pid;)
            kill(pid, SIGKILL);
        for (const std::string &lower : below(dir))
            end_all(lower);
    }

    // Removes the cgroups that runs left behind when they were killed
    // before they could (their maker gone, no process left in them).
    static void sweep()
    {
        for (const Mount &m : cgroup_file_systems())
            for (const std::string &dir : below(m.point)) {
                pid_t maker = 0;
                if (std::sscanf(dir.c_str() + m.point.size(), "/kov-bound-%d-", &maker) == 1 &&
                    maker > 0 && kill(maker, 0) != 0 && errno == ESRCH)
                    remove_tree(dir);
            }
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
