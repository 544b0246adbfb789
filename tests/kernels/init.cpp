// The first process of a test machine booted on a processor's own kernel:
// it brings up lo, answers DNS on 127.0.0.1 and ::1, runs kov through one
// table of cases, all at once, prints a line for each with its result and
// how long it took, then powers the machine off. Built static with the
// processor's cross compiler, beside kov in the machine's initramfs.
//
// Run as any other process (kov's path and the version file as arguments,
// inside a network namespace with lo up) it runs the same table and exits
// with the number of cases that failed.
//
// usage: init [KOV [VERSION-FILE]]   (default /kov and /version)
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/seccomp.h>
#include <linux/time_types.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../common/seccomp.h"

namespace {

// The name the server answers, with this address; it never answers the
// silent one. 127.0.0.2 has no server at all.
const char found_name[] = "found.test";
const char found_out[] = "192.0.2.53\n";
const unsigned char found_addr[4] = {192, 0, 2, 53};

// What the machine's own processes report in: this program's and the
// kernel's. The filters below check it, since a call's number means
// nothing without it.
#if defined(__x86_64__)
const unsigned audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
const unsigned audit_arch = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
const unsigned audit_arch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__) && defined(__ARMEB__)
const unsigned audit_arch = AUDIT_ARCH_ARMEB;
#elif defined(__arm__)
const unsigned audit_arch = AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const unsigned audit_arch = AUDIT_ARCH_PPC64LE;
#elif defined(__s390x__)
const unsigned audit_arch = AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
const unsigned audit_arch = AUDIT_ARCH_RISCV64;
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && defined(__MIPSEL__)
const unsigned audit_arch = AUDIT_ARCH_MIPSEL64;
#elif defined(__mips__) && _MIPS_SIM == _ABI64
const unsigned audit_arch = AUDIT_ARCH_MIPS64;
#elif defined(__mips__) && defined(__MIPSEL__)
const unsigned audit_arch = AUDIT_ARCH_MIPSEL;
#elif defined(__mips__)
const unsigned audit_arch = AUDIT_ARCH_MIPS;
#elif defined(__loongarch64)
const unsigned audit_arch = AUDIT_ARCH_LOONGARCH64;
#else
#error "no audit architecture for this processor"
#endif

// The calls a kernel built without the 32-bit time calls lacks, of those a
// wait or a clock could use. Only the 32-bit processors have them (and
// the _time64 calls beside them).
const std::vector<long> time32_calls = {
#ifdef __NR_clock_gettime64
    __NR_ppoll, __NR_clock_gettime, __NR_clock_nanosleep, __NR_pselect6,
#ifdef __NR_nanosleep
    __NR_nanosleep,
#endif
#endif
};

// The direct socket calls, which Linux before 4.3 lacks on i386 and s390x,
// where socketcall alone makes them.
const std::vector<long> socket_calls = {
#if defined(__i386__) || defined(__s390x__)
    __NR_socket, __NR_socketpair, __NR_bind, __NR_connect, __NR_listen,
    __NR_accept4, __NR_getsockopt, __NR_setsockopt, __NR_getsockname,
    __NR_getpeername, __NR_sendto, __NR_sendmsg, __NR_recvfrom, __NR_recvmsg,
    __NR_shutdown,
#endif
};

// glibc makes the 32-bit time calls for any time that fits them, and a
// kernel built without those fails them: the fixture's own clock and
// waits are the time64 calls wherever the processor has both.
#ifdef __NR_clock_gettime64
const long clock_gettime_call = __NR_clock_gettime64;
const long sigtimedwait_call = __NR_rt_sigtimedwait_time64;
#else
const long clock_gettime_call = __NR_clock_gettime;
const long sigtimedwait_call = __NR_rt_sigtimedwait;
#endif

__kernel_timespec timespec_of(double seconds)
{
    __kernel_timespec t{};
    t.tv_sec = static_cast<long long>(seconds);
    t.tv_nsec = static_cast<long long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    return t;
}

double now()
{
    __kernel_timespec t{};
    if (syscall(clock_gettime_call, CLOCK_MONOTONIC, &t) != 0)
        _exit(125);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

[[noreturn]] void die(const char *what)
{
    std::printf("init: %s: %s\n", what, std::strerror(errno));
    std::fflush(stdout);
    _exit(125);
}

// As the machine's first process the kernel may have found no console to
// give it; then it mounts devtmpfs and opens the console itself.
void open_console()
{
    if (fcntl(1, F_GETFD) != -1)
        return;
    mkdir("/dev", 0755);
    mount("devtmpfs", "/dev", "devtmpfs", 0, nullptr);
    int fd = open("/dev/console", O_RDWR);
    if (fd < 0)
        _exit(125);
    for (int i = 0; i < 3; i++)
        if (fd != i)
            dup2(fd, i);
}

void bring_up_lo()
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq ifr{};
    std::strcpy(ifr.ifr_name, "lo");
    if (s < 0 || ioctl(s, SIOCGIFFLAGS, &ifr) != 0)
        die("lo");
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
    if (ioctl(s, SIOCSIFFLAGS, &ifr) != 0)
        die("lo up");
    close(s);
}

// ---- the name server

int bound(int family, const char *address)
{
    int s = socket(family, SOCK_DGRAM, 0);
    if (s < 0)
        die("server socket");
    sockaddr_storage a{};
    socklen_t len;
    if (family == AF_INET) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(&a);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(53);
        inet_pton(AF_INET, address, &v4->sin_addr);
        len = sizeof *v4;
    } else {
        int on = 1;
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(&a);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(53);
        inet_pton(AF_INET6, address, &v6->sin6_addr);
        len = sizeof *v6;
    }
    if (bind(s, reinterpret_cast<sockaddr *>(&a), len) != 0)
        die(address);
    return s;
}

// The query's name as dotted text, or "" where it is not a plain query of
// one question; `end` is where its question ends.
std::string query_name(const unsigned char *q, size_t n, size_t &end)
{
    if (n < 12 || (q[2] & 0x80) || q[4] != 0 || q[5] != 1)
        return "";
    std::string name;
    size_t i = 12;
    while (i < n && q[i] != 0) {
        size_t label = q[i];
        if (label > 63 || i + 1 + label >= n)
            return "";
        if (!name.empty())
            name += '.';
        name.append(reinterpret_cast<const char *>(q + i + 1), label);
        i += 1 + label;
    }
    if (i + 5 > n)
        return "";
    end = i + 5; // the root label, type and class
    return name;
}

// One A record for found.test; nothing for any other name.
void answer(int s)
{
    unsigned char q[512];
    sockaddr_storage from;
    socklen_t from_len = sizeof from;
    ssize_t got = recvfrom(s, q, sizeof q, 0, reinterpret_cast<sockaddr *>(&from), &from_len);
    size_t end = 0;
    if (got <= 0 || query_name(q, static_cast<size_t>(got), end) != found_name)
        return;
    std::string r(reinterpret_cast<char *>(q), end);
    r[2] = static_cast<char>(0x81); // a response, recursion desired
    r[3] = static_cast<char>(0x80); // and available, no error
    r[6] = 0;
    r[7] = 1; // one answer, and nothing in the other sections
    r[8] = r[9] = r[10] = r[11] = 0;
    const unsigned char rr[] = {0xc0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4};
    r.append(reinterpret_cast<const char *>(rr), sizeof rr);
    r.append(reinterpret_cast<const char *>(found_addr), 4);
    sendto(s, r.data(), r.size(), 0, reinterpret_cast<sockaddr *>(&from), from_len);
}

// The server, in a process of its own until it is killed. Both sockets are
// bound before this returns, so no case can start before the server.
pid_t start_server()
{
    pollfd fds[2] = {{bound(AF_INET, "127.0.0.1"), POLLIN, 0},
                     {bound(AF_INET6, "::1"), POLLIN, 0}};
    pid_t pid = fork();
    if (pid != 0) {
        close(fds[0].fd);
        close(fds[1].fd);
        return pid;
    }
    for (;;) {
        if (poll(fds, 2, -1) < 0)
            continue;
        for (pollfd &f : fds)
            if (f.revents & POLLIN)
                answer(f.fd);
    }
}

// ---- the cases

enum class Pressure { none, sigint, stop };

struct Case {
    std::string what;
    std::vector<const char *> args;
    std::string out; // what kov prints, all of it
    int status;
    double at_least, at_most; // seconds
    Pressure pressure;
    const std::vector<long> *failing; // calls that fail with ENOSYS
};

const std::vector<long> none;

// Every call named fails with ENOSYS; any other call runs, and a call of
// another architecture ends the process, as none should come.
void install_filter(const std::vector<long> &calls)
{
    std::vector<unsigned> numbers(calls.begin(), calls.end());
    if (!fail_calls(audit_arch, numbers, ENOSYS, SECCOMP_RET_KILL_PROCESS))
        die("seccomp");
}

// The signals a case sends kov, each at its moment (seconds after kov's
// start): SIGINT, or a stop and a continue 0.2 s later, half a second
// after each whole second, so that no moment comes within 0.3 s of a
// wait's end, and a SIGKILL at 15 s whatever the pressure.
struct Moment {
    double at;
    int signal;
};

const double stop_seconds = 0.2;

std::vector<Moment> moments_of(Pressure pressure)
{
    std::vector<Moment> moments;
    for (int second = 0; second < 15; second++) {
        double at = second + 0.5;
        if (pressure == Pressure::sigint) {
            moments.push_back({at, SIGINT});
        } else if (pressure == Pressure::stop) {
            moments.push_back({at, SIGSTOP});
            moments.push_back({at + stop_seconds, SIGCONT});
        }
    }
    moments.push_back({15, SIGKILL});
    return moments;
}

// What the runner did to kov and saw of it while it ran.
struct Seen {
    int sigints = 0, stops_sent = 0, continues_sent = 0;
    int stopped = 0, continued = 0; // as waitpid reported them
};

// The set of SIGCHLD alone.
sigset_t sigchld_only()
{
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    return chld;
}

// Waits until kov ends or the monotonic clock reads `until`, counting its
// stops and continues; true when it has ended, with its status. SIGCHLD is
// blocked, and waited for with a time limit, so that no end goes unseen
// between the look and the wait.
bool ended_before(pid_t kov, double until, int &status, Seen &seen)
{
    const sigset_t chld = sigchld_only();
    for (;;) {
        pid_t changed;
        while ((changed = waitpid(kov, &status, WNOHANG | WUNTRACED | WCONTINUED)) == kov) {
            if (WIFEXITED(status) || WIFSIGNALED(status))
                return true;
            if (WIFSTOPPED(status))
                seen.stopped++;
            else if (WIFCONTINUED(status))
                seen.continued++;
        }
        if (changed < 0)
            die("waitpid");
        double left = until - now();
        if (left <= 0)
            return false;
        __kernel_timespec t = timespec_of(left);
        syscall(sigtimedwait_call, &chld, nullptr, &t, _NSIG / 8);
    }
}

// Sends kov each signal at its moment until it ends; returns its status.
int press(pid_t kov, double started, Pressure pressure, Seen &seen)
{
    int status = 0;
    for (const Moment &m : moments_of(pressure)) {
        if (ended_before(kov, started + m.at, status, seen))
            return status;
        if (kill(kov, m.signal) != 0)
            die("kill");
        seen.sigints += m.signal == SIGINT;
        seen.stops_sent += m.signal == SIGSTOP;
        seen.continues_sent += m.signal == SIGCONT;
    }
    while (!ended_before(kov, now() + 1, status, seen)) {
    }
    return status;
}

// The SIGINTs or stops due before a case's least time.
int signals_due(const Case &c)
{
    int due = 0;
    for (const Moment &m : moments_of(c.pressure))
        due += m.at < c.at_least && m.signal != SIGCONT;
    return due;
}

// What is wrong with the pressure a case's kov was under: every signal due
// before its least time sent while it ran, every stop and continue seen.
std::string pressure_wrong(const Case &c, const Seen &seen)
{
    const int due = signals_due(c);
    std::string wrong;
    if (c.pressure == Pressure::sigint && seen.sigints < due)
        wrong += " " + std::to_string(seen.sigints) + " SIGINTs sent while it ran, not " +
                 std::to_string(due) + ";";
    if (c.pressure == Pressure::stop &&
        (seen.stops_sent < due || seen.stopped != seen.stops_sent ||
         seen.continued != seen.continues_sent))
        wrong += " stopped " + std::to_string(seen.stopped) + " and continued " +
                 std::to_string(seen.continued) + " times, of " + std::to_string(due) +
                 " stops due and " + std::to_string(seen.stops_sent) + " sent;";
    return wrong;
}

// The pressure's part of a case's line.
std::string pressure_seen(const Case &c, const Seen &seen)
{
    if (c.pressure == Pressure::sigint)
        return " (" + std::to_string(seen.sigints) + " SIGINTs sent)";
    if (c.pressure == Pressure::stop)
        return " (" + std::to_string(seen.stopped) + " stops and " +
               std::to_string(seen.continued) + " continues seen)";
    return "";
}

std::string quoted(const std::string &s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '\n')
            q += "\\n";
        else if (c == '"' || c == '\\')
            q += std::string("\\") + c;
        else
            q += c;
    }
    return q + "\"";
}

// Runs one case and returns its line: ok or FAIL, the time, what it is,
// what its pressure did, and for a failure what differed. kov's output
// waits in the pipe until it ends, being a few lines at most.
std::string run_case(const char *kov, const Case &c)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        die("pipe");
    const sigset_t chld = sigchld_only();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &chld, &before);
    double started = now();
    pid_t pid = fork();
    if (pid < 0)
        die("fork");
    if (pid == 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        if (c.pressure == Pressure::sigint)
            signal(SIGINT, SIG_IGN);
        std::vector<const char *> argv = {kov};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(nullptr);
        if (!c.failing->empty())
            install_filter(*c.failing);
        execv(kov, const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    close(out[1]);
    Seen seen;
    int status = press(pid, started, c.pressure, seen);
    double seconds = now() - started;
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            got.append(buf, static_cast<size_t>(n));
    close(out[0]);

    std::string wrong;
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status))
        wrong += " killed by signal " + std::to_string(WTERMSIG(status)) + ";";
    else if (code != c.status)
        wrong += " status " + std::to_string(code) + ", not " + std::to_string(c.status) + ";";
    if (got != c.out)
        wrong += " printed " + quoted(got) + ", not " + quoted(c.out) + ";";
    // A kov late enough to meet a stop after those its case counts on is
    // stopped that much more, which it rightly leaves out of its wait: its
    // bounds move by as much, and a late end still fails them.
    double beyond = 0;
    if (c.pressure == Pressure::stop && seen.stopped > signals_due(c))
        beyond = stop_seconds * (seen.stopped - signals_due(c));
    if (seconds < c.at_least + beyond || seconds > c.at_most + beyond) {
        char range[64];
        std::snprintf(range, sizeof range, " took %.2f s, not %.2f-%.2f s;", seconds,
                      c.at_least + beyond, c.at_most + beyond);
        wrong += range;
    }
    wrong += pressure_wrong(c, seen);
    char head[64];
    std::snprintf(head, sizeof head, "%-4s %6.2f s  ", wrong.empty() ? "ok" : "FAIL", seconds);
    std::string line = head + std::string(c.what) + pressure_seen(c, seen);
    if (!wrong.empty())
        line += ":" + wrong.substr(0, wrong.size() - 1);
    return line;
}

std::string read_file(const char *path)
{
    std::string text;
    FILE *f = std::fopen(path, "r");
    if (!f)
        die(path);
    int ch;
    while ((ch = std::fgetc(f)) != EOF)
        text += static_cast<char>(ch);
    std::fclose(f);
    return text;
}

// kov waits 5 s for a reply. A stop's 0.2 s do not count in the wait, and
// six stops come before it ends (at 0.5 s, ..., 5.5 s). A wait can end
// late by kov's start-up and an emulated machine's load, never early but
// by the clock's rounding: its bounds catch an end off by a fraction of a
// second either way.
const double wait_seconds = 5.0, stopped_wait_seconds = 5.0 + 6 * stop_seconds;
const double early = 0.02, late = 0.5;

// Whether the kernel answers a datagram to a closed port on lo with a port
// unreachable, which fails kov's receive at once; where it sends none (as
// Debian 13's s390x kernel here), kov waits its whole wait instead.
bool port_unreachable_comes()
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    if (s < 0 || connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        send(s, "?", 1, 0) != 1)
        die("the closed port's probe");
    pollfd p = {s, POLLIN, 0};
    bool refused = poll(&p, 1, 2000) == 1 && recv(s, &a, sizeof a, MSG_DONTWAIT) < 0 &&
                   errno == ECONNREFUSED;
    close(s);
    return refused;
}

std::vector<Case> cases(const std::string &version)
{
    const std::vector<const char *> found4 = {found_name, "@127.0.0.1"};
    const std::vector<const char *> found6 = {found_name, "@::1"};
    const std::vector<const char *> silent = {"silent.test", "@127.0.0.1"};
    std::vector<Case> table = {
        {"lookup over IPv4", found4, found_out, 0, 0, 4, Pressure::none, &none},
        {"lookup over IPv6", found6, found_out, 0, 0, 4, Pressure::none, &none},
        {"version text", {"-v"}, version, 0, 0, 4, Pressure::none, &none},
    };
    if (port_unreachable_comes())
        table.push_back({"closed port", {found_name, "@127.0.0.2"}, "", 1, 0, 4, Pressure::none,
                         &none});
    else
        table.push_back({"closed port, where this kernel sends no port unreachable: the whole wait",
                         {found_name, "@127.0.0.2"}, "", 1, wait_seconds - early,
                         wait_seconds + late, Pressure::none, &none});
    if (!time32_calls.empty())
        table.push_back({"lookup, the 32-bit time calls failing", found4, found_out, 0, 0, 4,
                         Pressure::none, &time32_calls});
    // The waits, with every call there and with the 32-bit time calls
    // failing where a processor has them.
    struct Waits {
        const char *what;
        const std::vector<long> *failing;
    };
    std::vector<Waits> waits = {{"", &none}};
    if (!time32_calls.empty())
        waits.push_back({", the 32-bit time calls failing", &time32_calls});
    for (const Waits &w : waits) {
        table.push_back({"silent server" + std::string(w.what), silent, "", 1,
                         wait_seconds - early, wait_seconds + late, Pressure::none, w.failing});
        table.push_back({"silent server, SIGINT ignored and sent every second" +
                             std::string(w.what),
                         silent, "", 1, wait_seconds - early, wait_seconds + late,
                         Pressure::sigint, w.failing});
        table.push_back({"silent server, stopped for 0.2 s every second" + std::string(w.what),
                         silent, "", 1, stopped_wait_seconds - early, stopped_wait_seconds + late,
                         Pressure::stop, w.failing});
    }
    if (!socket_calls.empty()) {
        table.push_back({"lookup over IPv4, the direct socket calls failing", found4, found_out, 0,
                         0, 4, Pressure::none, &socket_calls});
        table.push_back({"lookup over IPv6, the direct socket calls failing", found6, found_out, 0,
                         0, 4, Pressure::none, &socket_calls});
    }
    return table;
}

// On a kernel that the machine's command line says has the 32-bit time
// calls (kov_time32=present) or lacks them (kov_time32=absent), each one's
// line: absent, every one fails with ENOSYS, and kov's waits above passed
// through the time64 calls alone. Nothing where the processor has no such
// calls or the command line says nothing.
std::string time32_line(const char *expected)
{
    if (time32_calls.empty() || expected == nullptr)
        return "";
    const bool absent = std::strcmp(expected, "absent") == 0;
    long zero[2] = {0, 0}; // a 32-bit struct timespec of no time
    std::string wrong;
    for (long call : time32_calls) {
        long r;
        if (call == __NR_clock_gettime)
            r = syscall(call, CLOCK_MONOTONIC, zero);
        else if (call == __NR_clock_nanosleep)
            r = syscall(call, CLOCK_MONOTONIC, 0, zero, nullptr);
        else if (call == __NR_ppoll)
            r = syscall(call, nullptr, 0, zero, nullptr, _NSIG / 8);
        else if (call == __NR_pselect6)
            r = syscall(call, 0, nullptr, nullptr, nullptr, zero, nullptr);
        else
            r = syscall(call, zero, nullptr); // nanosleep
        if ((r == -1 && errno == ENOSYS) != absent)
            wrong += " call " + std::to_string(call) + (absent ? " ran;" : " failed with ENOSYS;");
    }
    std::string line = wrong.empty() ? "ok   " : "FAIL ";
    line += absent ? "the 32-bit time calls fail with ENOSYS: this kernel has none"
                   : "the 32-bit time calls run on this kernel";
    if (!wrong.empty())
        line += ":" + wrong.substr(0, wrong.size() - 1);
    return line + "\n";
}

} // namespace

int main(int argc, char **argv)
{
    const bool machine = getpid() == 1;
    if (machine) {
        open_console();
        bring_up_lo();
    }
    const char *kov = argc > 1 ? argv[1] : "/kov";
    const std::string version = read_file(argc > 2 ? argv[2] : "/version");
    setvbuf(stdout, nullptr, _IOLBF, 0);

    utsname uts;
    uname(&uts);
    std::printf("on Linux %s (%s), %ld-byte pages\n", uts.release, uts.machine,
                sysconf(_SC_PAGESIZE));
    pid_t server = start_server();
    std::vector<Case> table = cases(version);
    // Every case at once, each run and timed by a process of its own that
    // hands its line back through a pipe; the lines are printed in order.
    std::vector<int> lines;
    std::vector<pid_t> runners;
    for (const Case &c : table) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0)
            die("pipe");
        pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            std::string line = run_case(kov, c) + "\n";
            if (write(p[1], line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                _exit(125);
            _exit(0);
        }
        close(p[1]);
        lines.push_back(p[0]);
        runners.push_back(pid);
    }
    int failed = 0;
    for (size_t i = 0; i < table.size(); i++) {
        std::string line;
        char buf[512];
        ssize_t n;
        while ((n = read(lines[i], buf, sizeof buf)) > 0)
            line.append(buf, static_cast<size_t>(n));
        close(lines[i]);
        waitpid(runners[i], nullptr, 0);
        if (line.compare(0, 3, "ok ") != 0)
            failed++;
        if (line.empty())
            line = std::string("FAIL ") + table[i].what + ": its runner died\n";
        std::fputs(line.c_str(), stdout);
    }
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    std::string time32 = time32_line(std::getenv("kov_time32"));
    std::fputs(time32.c_str(), stdout);
    const size_t ran = table.size() + !time32.empty();
    failed += time32.compare(0, 5, "FAIL ") == 0;
    std::printf("kernel cases: %zu passed, %d failed\n", ran - static_cast<size_t>(failed), failed);
    if (!machine)
        return failed;
    sync();
    reboot(RB_POWER_OFF);
    // A machine that cannot power off resets; qemu -no-reboot ends there.
    reboot(RB_AUTOBOOT);
    for (;;)
        pause();
}
