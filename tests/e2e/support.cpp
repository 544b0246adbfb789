#include "support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include "bound.h"
#include "version.h"

namespace {

// A UDP socket bound to ip (IPv4, or IPv6 when it holds a ":") and port.
int udp_socket(const std::string &ip, int port)
{
    SocketAddress a = socket_address(ip, port);
    int fd = socket(a.family(), SOCK_DGRAM, 0);
    if (fd < 0 || bind(fd, a.sa(), a.len) != 0) {
        std::string why = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("cannot bind udp " + ip + " port " + std::to_string(port) +
                                 ": " + why);
    }
    return fd;
}

// When the kernel queued the datagram that m received, as steady-clock
// seconds: its receive time stamp (CLOCK_REALTIME) moved onto that clock.
// Not when this thread got round to reading it, which on a loaded machine
// may be much later.
double arrival(const msghdr &m)
{
    timespec real{}, steady{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &steady);
    double now = steady.tv_sec + steady.tv_nsec * 1e-9;
    for (cmsghdr *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(const_cast<msghdr *>(&m), c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp;
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            double age = (real.tv_sec - stamp.tv_sec) + (real.tv_nsec - stamp.tv_nsec) * 1e-9;
            return now - age;
        }
    return now;
}

// Ends a child that could not get as far as the program it was to start,
// saying why on its standard error.
[[noreturn]] void child_failed(const std::string &what)
{
    std::string line = what + (errno ? std::string(": ") + std::strerror(errno) : "") + "\n";
    [[maybe_unused]] ssize_t written = write(2, line.data(), line.size());
    _exit(127);
}

// How long every start of the tool waits first: KOV_START_DELAY_MS.
useconds_t start_delay_us()
{
    static const useconds_t us = [] {
        const char *ms = std::getenv("KOV_START_DELAY_MS");
        return static_cast<useconds_t>(ms && *ms ? std::stoul(ms) * 1000 : 0);
    }();
    return us;
}

// The command as a shell would show it, for messages.
std::string shown(const std::vector<std::string> &cmd)
{
    std::string line;
    for (const auto &word : cmd)
        line += (line.empty() ? "" : " ") + (word.size() > 60 ? word.substr(0, 60) + "..." : word);
    return line;
}

// In the child: standard output where the launch sends it.
void set_stdout(Stdout to, int captured)
{
    switch (to) {
    case Stdout::captured:
        dup2(captured, 1);
        break;
    case Stdout::closed:
        close(1);
        break;
    case Stdout::broken_pipe: {
        int p[2];
        if (pipe(p) != 0)
            child_failed("pipe");
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        break;
    }
    case Stdout::full: {
        int fd = open("/dev/full", O_WRONLY);
        if (fd < 0 || dup2(fd, 1) != 1)
            child_failed("cannot open /dev/full");
        close(fd);
        break;
    }
    }
}

// Reads both pipes as the child writes them, so that neither fills up while
// the other is read, until both are closed or the deadline passes; false
// then.
bool collect(int out, int err, Outcome &r, double deadline)
{
    pollfd p[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string *into[2] = {&r.out, &r.err};
    int open_pipes = 2;
    char buf[4096];
    while (open_pipes > 0) {
        double left = deadline - now_s();
        if (left <= 0)
            return false;
        if (poll(p, 2, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        for (int i = 0; i < 2; i++) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                p[i].fd = -1;
                open_pipes--;
            }
        }
    }
    return true;
}

// Starts cmd (its first word found on PATH), with argv[0] replaced by
// argv0 where given, and collects what it writes and how it ends. A run
// still going at the run limit is killed, its whole process group, and
// fails the test.
Outcome spawn(const std::vector<std::string> &cmd, const Launch &how,
              const char *argv0 = nullptr)
{
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    std::vector<char *> argv;
    for (const auto &a : cmd)
        argv.push_back(const_cast<char *>(a.c_str()));
    if (argv0)
        argv[0] = const_cast<char *>(argv0);
    argv.push_back(nullptr);
    useconds_t delay = how.starts_kov ? start_delay_us() : 0;
    // (made here, in the parent, which removes it once the run is reaped)
    std::optional<ProcessBound> bound;
    if (how.starts_kov)
        bound.emplace(kov_processes);
    Outcome r;
    r.started_at = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        signal(SIGPIPE, SIG_DFL); // as a shell starts a command
        for (int sig : how.ignored)
            signal(sig, SIG_IGN);
        dup2(err[1], 2);
        set_stdout(how.stdout_to, out[1]);
        if (how.close_stdin)
            close(0);
        // before the chroot, after which no user namespace can be made
        if (bound) {
            std::string why = bound->enter();
            if (!why.empty()) {
                errno = 0;
                child_failed("cannot bound the processes of " + cmd[0] + ": " + why);
            }
        }
        if (!how.root.empty() && (chroot(how.root.c_str()) != 0 || chdir("/") != 0))
            child_failed("cannot enter " + how.root);
        if (how.nofile > 0) {
            rlimit limit = {how.nofile, how.nofile};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                child_failed("setrlimit");
        }
        if (delay > 0)
            usleep(delay);
        char *empty[] = {nullptr};
        execvpe(cmd[0].c_str(), how.no_argv ? empty : argv.data(), empty);
        child_failed("cannot start " + cmd[0]);
    }
    close(out[1]);
    close(err[1]);
    std::atomic<bool> ended = false;
    std::thread meanwhile;
    if (how.meanwhile)
        meanwhile = std::thread(how.meanwhile, pid, std::cref(ended));
    double deadline = r.started_at + run_limit_s();
    bool in_time = collect(out[0], err[0], r, deadline);
    // Known to have exited, but not reaped until meanwhile is done with it.
    siginfo_t info{};
    while (in_time) {
        info = {};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | WNOHANG) == 0 &&
            info.si_pid == pid)
            break;
        if (now_s() > deadline)
            in_time = false;
        else
            usleep(1000);
    }
    if (!in_time) {
        kill(-pid, SIGKILL);
        const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
        ADD_FAILURE() << (test ? std::string(test->test_suite_name()) + "." + test->name()
                               : std::string("a test"))
                      << ": `" << shown(cmd) << "` still ran after " << run_limit_s()
                      << " s and was killed";
        waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
    r.ended_at = now_s();
    r.seconds = r.ended_at - r.started_at;
    ended = true;
    if (meanwhile.joinable())
        meanwhile.join();
    int ws = 0;
    waitpid(pid, &ws, 0);
    bound.reset(); // and whatever the run left in it
    close(out[0]);
    close(err[0]);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    r.signal = WIFSIGNALED(ws) ? WTERMSIG(ws) : 0;
    return r;
}

std::string temp_file()
{
    char name[] = "/tmp/kov-trace-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp");
    close(fd);
    return name;
}

std::vector<std::string> read_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The full path of a program on PATH: the tool runs with an empty
// environment, so whatever starts it cannot look it up itself.
std::string on_path(const std::string &name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find(':', at);
        if (end == std::string::npos)
            end = path.size();
        std::string file = path.substr(at, end - at) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return file;
        at = end + 1;
    }
    throw std::runtime_error(name + " is not on PATH (tests/run installs it)");
}

} // namespace

double now_s()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double run_limit_s()
{
    // an emulator starts slower and runs every call through itself
    return emulated() ? 60 : 20;
}

SocketAddress socket_address(const std::string &ip, int port)
{
    SocketAddress a;
    if (ip.find(':') != std::string::npos) {
        auto *sin6 = reinterpret_cast<sockaddr_in6 *>(&a.storage);
        sin6->sin6_family = AF_INET6;
        sin6->sin6_port = htons(static_cast<uint16_t>(port));
        size_t zone = ip.find('%'); // an interface index, for a link-local address
        if (inet_pton(AF_INET6, ip.substr(0, zone).c_str(), &sin6->sin6_addr) != 1)
            throw std::runtime_error("not an IPv6 address: " + ip);
        if (zone != std::string::npos)
            sin6->sin6_scope_id = static_cast<uint32_t>(std::stoul(ip.substr(zone + 1)));
        a.len = sizeof *sin6;
    } else {
        auto *sin = reinterpret_cast<sockaddr_in *>(&a.storage);
        sin->sin_family = AF_INET;
        sin->sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, ip.c_str(), &sin->sin_addr) != 1)
            throw std::runtime_error("not an IPv4 address: " + ip);
        a.len = sizeof *sin;
    }
    return a;
}

const Target &target()
{
    static const Target t = [] {
        const char *named = std::getenv("KOV_TARGET");
        if (!named || !*named)
            return Target{KOV_BIN, "", "", "x86_64"};
        std::string text = named;
        size_t a = text.find('='), b = text.find('=', a + 1);
        if (b == std::string::npos || text.find('=', b + 1) != std::string::npos)
            throw std::runtime_error("KOV_TARGET is not binary=emulator=uname: " + text);
        // the emulator, and after a ':' the CPU model it runs the tool on
        std::string emulator = text.substr(a + 1, b - a - 1), cpu;
        if (size_t colon = emulator.find(':'); colon != std::string::npos) {
            cpu = emulator.substr(colon + 1);
            emulator.resize(colon);
        }
        return Target{text.substr(0, a), emulator, cpu, text.substr(b + 1)};
    }();
    return t;
}

bool emulated()
{
    return !target().emulator.empty();
}

std::vector<std::string> kov_command(const std::vector<std::string> &args)
{
    std::vector<std::string> cmd;
    if (emulated()) {
        cmd = {on_path(target().emulator), "-0", "kov"};
        if (!target().cpu.empty())
            cmd.insert(cmd.end(), {"-cpu", target().cpu});
    }
    cmd.push_back(target().binary);
    cmd.insert(cmd.end(), args.begin(), args.end());
    return cmd;
}

std::vector<std::string> under_strace(const std::vector<std::string> &injects,
                                      const std::vector<std::string> &args)
{
    std::vector<std::string> cmd = kov_command(args);
    std::vector<std::string> strace = {"strace", "-f", "-qq", "-o", "/dev/null"};
    for (const std::string &inject : injects)
        strace.insert(strace.end(), {"-e", "inject=" + inject});
    cmd.insert(cmd.begin(), strace.begin(), strace.end());
    return cmd;
}

Outcome run_kov(const std::vector<std::string> &args, const Launch &given)
{
    std::vector<std::string> cmd = kov_command(args);
    Launch how = given;
    how.starts_kov = true;
    if (!emulated())
        return spawn(cmd, how, "kov");
    Launch emulator = how;
    if (how.no_argv) {
        // Linux starts a program given an empty vector with argc 1 and
        // argv[0] "" (since 5.18); -0 "" hands the emulated tool the same,
        // while the emulator itself gets its arguments.
        cmd[2] = "";
        cmd.resize(cmd.size() - args.size());
        emulator.no_argv = false;
    }
    return spawn(cmd, emulator);
}

Outcome run_command(const std::vector<std::string> &cmd, const Launch &how)
{
    return spawn(cmd, how);
}

std::vector<std::string> system_calls(const std::vector<std::string> &args, Outcome *r,
                                      const Launch &given)
{
    std::string log = temp_file();
    std::vector<std::string> cmd = kov_command(args);
    if (emulated())
        cmd.insert(cmd.begin() + 1, {"-strace", "-D", log});
    else
        cmd.insert(cmd.begin(), {"strace", "-f", "-qq", "-o", log});
    Launch how = given;
    how.starts_kov = true;
    Outcome o = spawn(cmd, how);
    if (r)
        *r = o;
    std::vector<std::string> calls;
    for (std::string l : read_lines(log)) {
        l.erase(0, l.find_first_not_of("0123456789 ")); // the pid
        if (l.empty() || l.rfind("+++", 0) == 0 || l.rfind("---", 0) == 0)
            continue;
        calls.push_back(l.substr(0, l.find('(')));
    }
    unlink(log.c_str());
    // strace shows the execve that starts the tool; the emulator does not.
    if (!calls.empty() && calls.front() == "execve")
        calls.erase(calls.begin());
    return calls;
}

std::vector<std::string> host_calls(const std::vector<std::string> &args,
                                    const std::string &filter, Outcome *r)
{
    std::string log = temp_file();
    std::vector<std::string> cmd = kov_command(args);
    cmd.insert(cmd.begin(), {"strace", "-f", "-qq", "-e", filter, "-o", log});
    Outcome o = spawn(cmd, {.starts_kov = true});
    if (r)
        *r = o;
    std::vector<std::string> lines = read_lines(log);
    unlink(log.c_str());
    return lines;
}

testing::AssertionResult calls_match(const std::vector<std::string> &calls,
                                     const std::vector<std::string> &expected)
{
    size_t at = 0;
    for (const std::string &want : expected) {
        bool some = want == "write+";
        std::string name = some ? "write" : want;
        if (at >= calls.size() || calls[at] != name)
            return testing::AssertionFailure()
                   << "call " << at << " is " << (at < calls.size() ? calls[at] : "missing")
                   << ", not " << want << "; all of them: " << testing::PrintToString(calls);
        while (some && at + 1 < calls.size() && calls[at + 1] == name)
            at++;
        at++;
    }
    if (at != calls.size())
        return testing::AssertionFailure() << "calls after the last expected, from " << calls[at]
                                           << ": " << testing::PrintToString(calls);
    return testing::AssertionSuccess();
}

std::string usage_text()
{
    return "usage: kov [+short] [A] name [@ns]\n";
}

std::string version_text()
{
    // It names the processor the tool was built for.
    std::string text = KOV_VERSION_TEXT("\x01");
    return text.replace(text.find('\x01'), 1, target().uname);
}

FakeServer::FakeServer(const char *ip)
{
    fd_ = udp_socket(ip, 53);
    int on = 1;
    if (setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
        throw std::runtime_error(std::string("SO_TIMESTAMPNS: ") + std::strerror(errno));
    arrived_ = eventfd(0, EFD_CLOEXEC);
    if (pipe2(stop_, O_CLOEXEC) != 0 || arrived_ < 0)
        throw std::runtime_error("pipe");
}

FakeServer::~FakeServer()
{
    finish();
    close(fd_);
    close(stop_[0]);
    close(stop_[1]);
    close(arrived_);
}

void FakeServer::answer(std::vector<Send> sends)
{
    worker_ = std::thread([this, sends = std::move(sends)] {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(p, 2, static_cast<int>(run_limit_s() * 1000)) <= 0 || !(p[0].revents & POLLIN))
            return;
        char buf[4096];
        sockaddr_storage peer{};
        iovec data = {buf, sizeof buf};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr m = {};
        m.msg_name = &peer;
        m.msg_namelen = sizeof peer;
        m.msg_iov = &data;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        ssize_t n = recvmsg(fd_, &m, 0);
        socklen_t fl = m.msg_namelen;
        if (n < 0)
            return;
        query_at = arrival(m);
        query.assign(buf, static_cast<size_t>(n));
        got_ = true;
        uint64_t one = 1;
        if (write(arrived_, &one, sizeof one) != sizeof one)
            ADD_FAILURE() << "cannot tell the test the query came";
        std::map<std::pair<std::string, int>, int> senders; // other addresses, by port
        auto gone = [this](int ms) {
            pollfd stop = {stop_[0], POLLIN, 0};
            return poll(&stop, 1, ms) == 1; // the tool has gone
        };
        for (const Send &s : sends) {
            if (s.delay_ms > 0 && gone(s.delay_ms))
                break;
            int fd = fd_;
            if (!s.from_ip.empty()) {
                int &other = senders[{s.from_ip, s.from_port}];
                if (other == 0)
                    other = udp_socket(s.from_ip, s.from_port);
                fd = other;
            }
            // a datagram the script has but the tool never got would let
            // its test pass for nothing
            if (sendto(fd, s.bytes.data(), s.bytes.size(), 0,
                       reinterpret_cast<sockaddr *>(&peer), fl) < 0)
                ADD_FAILURE() << "the scripted server could not send a datagram"
                              << (s.from_ip.empty() ? "" : " from " + s.from_ip) << ": "
                              << std::strerror(errno);
            if (s.gap_us > 0) {
                if (gone(0))
                    break;
                usleep(static_cast<useconds_t>(s.gap_us));
            }
        }
        for (auto &sender : senders)
            close(sender.second);
        answered_at = now_s();
    });
}

bool FakeServer::await_query(const std::atomic<bool> &ended)
{
    double deadline = now_s() + run_limit_s();
    while (!ended && now_s() < deadline) {
        pollfd p = {arrived_, POLLIN, 0};
        if (poll(&p, 1, 5) == 1)
            return true;
    }
    return false;
}

bool FakeServer::finish()
{
    if (worker_.joinable()) {
        if (write(stop_[1], "x", 1) != 1)
            throw std::runtime_error("stop");
        worker_.join();
    }
    return got_ || pending();
}

bool FakeServer::pending()
{
    pollfd p = {fd_, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}
