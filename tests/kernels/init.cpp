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
#include <new>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <linux/time_types.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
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
#elif defined(__powerpc64__)
const unsigned audit_arch = AUDIT_ARCH_PPC64;
#elif defined(__powerpc__)
const unsigned audit_arch = AUDIT_ARCH_PPC;
#elif defined(__sparc__) && defined(__arch64__)
const unsigned audit_arch = AUDIT_ARCH_SPARC64;
#elif defined(__m68k__)
const unsigned audit_arch = AUDIT_ARCH_M68K;
#elif defined(__alpha__)
const unsigned audit_arch = AUDIT_ARCH_ALPHA;
#elif defined(__sh__) && defined(__LITTLE_ENDIAN__)
const unsigned audit_arch = AUDIT_ARCH_SHEL;
#elif defined(__hppa__)
const unsigned audit_arch = AUDIT_ARCH_PARISC;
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
// where socketcall alone makes them, and older kernels on 32-bit POWER,
// m68k and SuperH, whose tools fall back to socketcall too.
const std::vector<long> socket_calls = {
#if defined(__i386__) || defined(__s390x__) || (defined(__powerpc__) && !defined(__powerpc64__)) || \
    defined(__m68k__) || defined(__sh__)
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
const long ppoll_call = __NR_ppoll_time64;
const long nanosleep_call = __NR_clock_nanosleep_time64;
#else
const long clock_gettime_call = __NR_clock_gettime;
const long sigtimedwait_call = __NR_rt_sigtimedwait;
const long ppoll_call = __NR_ppoll;
const long nanosleep_call = __NR_clock_nanosleep;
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

enum class Pressure { none, sigint, stop, stop_once };

// EINTR at kov's time64 waits (ppoll_time64), which a filter hands to an
// injector: the calls numbered first to last (kov's first is 1; last 0:
// every one from first on) fail with it, each after `delay` seconds (a
// delayed first one at the next half second after); the others run. A
// case with first 0 has none. Where the call runs, the kernel counts the
// time left down; where it fails, the call never ran and left nothing
// counted, as an emulator's may.
struct Interrupts {
    int first, last;
    double delay;
};

const Interrupts no_interrupts = {0, 0, 0};

struct Case {
    std::string what;
    std::vector<const char *> args;
    std::string out; // what kov prints, all of it
    int status;
    // how long kov waits from when its wait began, leaving out the time
    // it is stopped; 0 where it waits for nothing, and ends within
    // quick_seconds
    double seconds;
    Pressure pressure;
    const std::vector<long> *failing; // calls that fail with ENOSYS
    Interrupts interrupts;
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

// Sleeps through a call that no filter here hands on.
void pause_for(double seconds)
{
    __kernel_timespec left = timespec_of(seconds);
    while (syscall(nanosleep_call, CLOCK_MONOTONIC, 0, &left, &left) != 0)
        if (errno != EINTR)
            die("clock_nanosleep");
}

// The signals a case sends kov, each at its moment (seconds after its wait
// began, press below): SIGINT, or a stop and a continue 0.2 s later, half
// a second after each whole second, so that no moment comes within 0.3 s
// of a wait's end; or one stop at 4.3 s, 0.7 s before the wait's end; and
// a SIGKILL at 15 s whatever the pressure.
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
    if (pressure == Pressure::stop_once) {
        moments.push_back({4.3, SIGSTOP});
        moments.push_back({4.3 + stop_seconds, SIGCONT});
    }
    moments.push_back({15, SIGKILL});
    return moments;
}

// When a case's kov ends if each stop takes 0.2 s: the moments before it
// are those it counts on.
double nominal_end(const Case &c)
{
    double end = c.seconds;
    for (const Moment &m : moments_of(c.pressure))
        if (m.signal == SIGSTOP && m.at < end)
            end += stop_seconds;
    return end;
}

// A stop of kov's (and of its twin's): when it was sent, when waitpid
// reported kov stopped and the twin stopped, and when the continue was
// sent (each 0 until then).
struct Stop {
    double sent, seen, twin_seen, continued;
};

// What the runner did to kov and saw of it while it ran.
struct Seen {
    int sigints = 0;
    std::vector<Stop> stops;
    int stopped = 0, continued = 0; // as waitpid reported them
    double ended = 0;               // when kov ended
};

int continues_sent(const Seen &seen)
{
    int sent = 0;
    for (const Stop &s : seen.stops)
        sent += s.continued > 0;
    return sent;
}

// How long kov was surely stopped after the moment `from`: from each stop
// seen to its continue, of the stops sent after it.
double surely_stopped_after(const Seen &seen, double from)
{
    double stopped = 0;
    for (const Stop &s : seen.stops)
        if (s.sent >= from && s.seen > 0 && s.continued > s.seen)
            stopped += s.continued - s.seen;
    return stopped;
}

// How long kov may have been stopped and its twin not: from each stop
// sent after the twin's end to its continue, and from each before it to
// when the twin was seen stopped (the whole stop where it was not).
double stopped_beyond_twin(const Seen &seen, double twin_ended)
{
    double stopped = 0;
    for (const Stop &s : seen.stops) {
        if (s.continued == 0)
            continue;
        if (s.sent >= twin_ended || s.twin_seen == 0 || s.twin_seen > s.continued)
            stopped += s.continued - s.sent;
        else
            stopped += s.twin_seen - s.sent;
    }
    return stopped;
}

// Every timed case's kov runs under a filter that hands each of its waits
// (a ppoll, either one where a 32-bit processor has two) to an injector,
// which lets it run or fails it with EINTR as the case's plan says. So the
// runner learns when kov's wait began: at the injector's first answer to
// a ppoll, or to the time64 one where it came after (a kernel without the
// 32-bit calls fails the first). The wait runs after that answer, or where
// it was an EINTR, ends 5 s after it by the clock.
//
// And a timed case's twin, a process that waits as long as kov should
// through the same call, begins its wait at each such answer, told through
// a pipe, and is stopped and continued with kov. Its end is where a wait
// that is right ends on this machine at this moment, whatever load kov's
// start and wake-up met.
struct Twin {
    pid_t pid = 0;
    double ended = 0; // 0 while it runs
    int status = 0;
};

// The twin's job: a wait of the case's length from each word on `began`,
// or where the injector ends before the first, an exit with 2.
[[noreturn]] void be_twin(int began, const Case &c)
{
    pollfd from_injector = {began, POLLIN, 0};
    __kernel_timespec left = {15, 0};
    bool waiting = false;
    for (;;) {
        long ready = syscall(ppoll_call, &from_injector, 1, &left, nullptr, _NSIG / 8);
        if (ready < 0)
            _exit(1);
        if (ready == 0)
            _exit(waiting ? 0 : 2);
        char word;
        if (read(began, &word, 1) == 1) {
            left = timespec_of(c.seconds);
            waiting = true;
        } else if (!waiting) {
            _exit(2);
        } else {
            from_injector.fd = -1; // the injector has gone: no more words
        }
    }
}

// The twin, with the pipe (both ends) on which the injector says when
// kov's wait began.
Twin start_twin(const Case &c, const sigset_t &mask, const int began[2])
{
    Twin twin;
    twin.pid = fork();
    if (twin.pid < 0)
        die("fork");
    if (twin.pid == 0) {
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        close(began[1]);
        be_twin(began[0], c);
    }
    return twin;
}

// Looks at the twin: when its last stop is seen, and its end once it has
// come; with `until_ended`, waits for that.
void look_at_twin(Twin &twin, Seen &seen, bool until_ended)
{
    if (twin.pid == 0 || twin.ended > 0)
        return;
    int status;
    while (waitpid(twin.pid, &status, (until_ended ? 0 : WNOHANG) | WUNTRACED) == twin.pid) {
        if (!WIFSTOPPED(status)) {
            twin.status = status;
            twin.ended = now();
            return;
        }
        if (!seen.stops.empty() && seen.stops.back().twin_seen == 0)
            seen.stops.back().twin_seen = now();
    }
}

// What the injector did, in memory it shares with the runner: when kov's
// wait began (0 where it never did), and how many EINTRs it made.
struct Tally {
    double wait_began;
    int eintrs;
};

struct Injector {
    pid_t pid = 0;
    Tally *tally = nullptr;
};

// kov's waits: the time64 ppoll that the plans count and, where a 32-bit
// processor has it, the 32-bit one; on x86-64 also x32's (bit 30 set), as
// the amd64 fixture runs x32's kov.
#ifdef __NR_clock_gettime64
const std::vector<long> wait_calls = {ppoll_call, __NR_ppoll};
#elif defined(__x86_64__)
const std::vector<long> wait_calls = {ppoll_call, __X32_SYSCALL_BIT | __NR_ppoll};
#else
const std::vector<long> wait_calls = {ppoll_call};
#endif

// Puts this process under a filter that hands each of kov's waits to the
// holder of the listener returned, and so every process it starts after:
// the injector and kov. No call of the runner's own or of the injector's
// is one.
int hand_on_waits()
{
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, audit_arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (size_t i = 0; i < wait_calls.size(); i++) {
        // each call named jumps to the last instruction, the hand-on
        auto to_listener = static_cast<unsigned char>(wait_calls.size() - i);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K,
                                  static_cast<unsigned>(wait_calls[i]), to_listener, 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        die("no new privileges");
    // Once the injector has a call, a stop waits for its answer (Linux
    // 5.19): one that broke the call off would come back from it on mips
    // as ERESTARTSYS, 512, unrestarted, as the kernel skipped the call. The
    // moments of a case's signals count from its wait's beginning, so that
    // none comes while the injector has yet to take a call.
    long listener = syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER,
                            SECCOMP_FILTER_FLAG_NEW_LISTENER |
                                SECCOMP_FILTER_FLAG_WAIT_KILLABLE_RECV,
                            &program);
    if (listener < 0 && errno == EINVAL) // a kernel before 5.19
        listener = syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER,
                           SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (listener < 0)
        die("the waits' filter");
    return static_cast<int>(listener);
}

// Sleeps until the clock is next half way through a second, `at` or later.
void pause_until_half_second(double at)
{
    double half = static_cast<double>(static_cast<long long>(at)) + 0.5;
    if (half < at)
        half += 1;
    pause_for(half - now());
}

// Answers each of kov's waits as the plan says, counting the time64 ppoll
// calls (any other runs); a delayed first EINTR comes at the next half
// second after its delay, so that the clock's fraction of a second at kov's
// end is known. Its first answer to each call begins kov's wait: it says
// so on `began`.
[[noreturn]] void inject(int listener, const Interrupts &plan, Tally &tally, int began)
{
    int counted = 0, other = 0;
    for (;;) {
        seccomp_notif request;
        std::memset(&request, 0, sizeof request); // as the kernel asks
        while (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0)
            if (errno != EINTR)
                die("the waits' listener");
        const bool is_counted = request.data.nr == ppoll_call;
        const int call = is_counted ? ++counted : ++other;
        seccomp_notif_resp response{};
        response.id = request.id;
        const bool fails = is_counted && plan.first > 0 && call >= plan.first &&
                           (plan.last == 0 || call <= plan.last);
        if (fails && call == 1 && plan.delay > 0)
            pause_until_half_second(now() + plan.delay);
        else if (fails)
            pause_for(plan.delay);
        if (fails)
            response.error = -EINTR;
        else
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        if (call == 1)
            tally.wait_began = now();
        // (fails with ENOENT where kov ended meanwhile)
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response) == 0 && fails)
            tally.eintrs++;
        if (call == 1 && write(began, "b", 1) != 1)
            die("the twin's pipe");
    }
}

Injector start_injector(const Interrupts &plan, const sigset_t &mask, const int began[2])
{
    Injector injector;
    void *shared = mmap(nullptr, sizeof(Tally), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        die("the injector's tally");
    injector.tally = new (shared) Tally{0, 0};
    int listener = hand_on_waits();
    injector.pid = fork();
    if (injector.pid < 0)
        die("fork");
    if (injector.pid == 0) {
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        close(began[0]);
        inject(listener, plan, *injector.tally, began[1]);
    }
    close(listener);
    return injector;
}

// Ends the injector; what it did.
Tally stop_injector(const Injector &injector)
{
    if (injector.pid == 0)
        return {0, 0};
    kill(injector.pid, SIGKILL);
    waitpid(injector.pid, nullptr, 0);
    return *injector.tally;
}

// The EINTRs a case's injector should make: each one in its range, or
// where every call fails, more than one.
int interrupts_due(const Interrupts &plan)
{
    if (plan.first == 0)
        return 0;
    return plan.last == 0 ? 2 : plan.last - plan.first + 1;
}

// The set of SIGCHLD alone.
sigset_t sigchld_only()
{
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    return chld;
}

bool last_stop_seen(const Seen &seen)
{
    return !seen.stops.empty() && seen.stops.back().seen > 0;
}

// What else ends a wait for kov's end besides its time: nothing, kov's
// last stop seen, or the injector's tally saying kov's wait has begun.
enum class Or { never, stopped, wait_began };

// Waits until kov ends or the monotonic clock reads `until` (or what `also`
// says has come), counting its stops and continues and seeing its twin's
// end; true when kov has ended, with its status. SIGCHLD is blocked, and
// waited for with a time limit, so that no end goes unseen between the
// look and the wait; the tally, which no signal tells of, is looked at
// every 10 ms.
bool ended_before(pid_t kov, double until, int &status, Seen &seen, Twin &twin,
                  Or also = Or::never, const Tally *tally = nullptr)
{
    const sigset_t chld = sigchld_only();
    for (;;) {
        look_at_twin(twin, seen, false);
        pid_t changed;
        while ((changed = waitpid(kov, &status, WNOHANG | WUNTRACED | WCONTINUED)) == kov) {
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                seen.ended = now();
                return true;
            }
            if (WIFSTOPPED(status)) {
                seen.stopped++;
                if (!seen.stops.empty() && seen.stops.back().seen == 0)
                    seen.stops.back().seen = now();
            } else if (WIFCONTINUED(status)) {
                seen.continued++;
            }
        }
        if (changed < 0)
            die("waitpid");
        double left = until - now();
        if (left <= 0 || (also == Or::stopped && last_stop_seen(seen)) ||
            (also == Or::wait_began && tally->wait_began > 0))
            return false;
        __kernel_timespec t = timespec_of(also == Or::wait_began && left > 0.01 ? 0.01 : left);
        syscall(sigtimedwait_call, &chld, nullptr, &t, _NSIG / 8);
    }
}

// Sends kov a signal, and the twin its stops and continues, timing them.
void signal_kov(pid_t kov, int sig, Seen &seen, Twin &twin)
{
    const double at = now();
    if (kill(kov, sig) != 0)
        die("kill");
    if (twin.pid > 0 && twin.ended == 0 && (sig == SIGSTOP || sig == SIGCONT))
        kill(twin.pid, sig);
    if (sig == SIGINT)
        seen.sigints++;
    else if (sig == SIGSTOP)
        seen.stops.push_back({at, 0, 0, 0});
    else if (sig == SIGCONT)
        seen.stops.back().continued = at;
}

// Sends kov each signal at its moment until it ends; returns its status.
// The moments count from kov's start, or where an injector answers its
// waits (the tally given), from when its wait began. A continue waits for
// its stop to be seen: on a loaded machine kov may take longer than the
// stop's 0.2 s to stop. Then lets the twin end, should kov's end have left
// it stopped.
int press(pid_t kov, double started, Pressure pressure, Seen &seen, Twin &twin,
          const Tally *tally)
{
    int status = 0;
    bool ended = false;
    double from = started;
    if (tally != nullptr &&
        !(ended = ended_before(kov, started + 15, status, seen, twin, Or::wait_began, tally)))
        from = tally->wait_began;
    for (const Moment &m : moments_of(pressure)) {
        if (ended || (ended = ended_before(kov, from + m.at, status, seen, twin)))
            break;
        if (m.signal == SIGCONT && !last_stop_seen(seen) &&
            (ended = ended_before(kov, from + 15, status, seen, twin, Or::stopped)))
            break;
        signal_kov(kov, m.signal, seen, twin);
    }
    while (!ended)
        ended = ended_before(kov, now() + 1, status, seen, twin);
    if (twin.ended == 0 && twin.pid > 0)
        kill(twin.pid, SIGCONT);
    look_at_twin(twin, seen, true);
    return status;
}

// The SIGINTs or stops due before a case's nominal end.
int signals_due(const Case &c)
{
    int due = 0;
    for (const Moment &m : moments_of(c.pressure))
        due += m.at < nominal_end(c) && m.signal != SIGCONT && m.signal != SIGKILL;
    return due;
}

// What is wrong with the pressure a case's kov was under: every signal due
// before its end sent while it ran, every stop and continue seen.
std::string pressure_wrong(const Case &c, const Seen &seen)
{
    const int due = signals_due(c);
    std::string wrong;
    if (c.pressure == Pressure::sigint && seen.sigints < due)
        wrong += " " + std::to_string(seen.sigints) + " SIGINTs sent while it ran, not " +
                 std::to_string(due) + ";";
    // (a stop sent as kov ends may find it gone: it has no continue)
    const int stops_sent = static_cast<int>(seen.stops.size());
    if ((c.pressure == Pressure::stop || c.pressure == Pressure::stop_once) &&
        (stops_sent < due || seen.stopped < continues_sent(seen) ||
         seen.continued != continues_sent(seen)))
        wrong += " stopped " + std::to_string(seen.stopped) + " and continued " +
                 std::to_string(seen.continued) + " times, of " + std::to_string(due) +
                 " stops due and " + std::to_string(stops_sent) + " sent;";
    return wrong;
}

// What a case's line says in brackets of what its kov was under and of its
// twin.
std::string seen_text(const Case &c, const Seen &seen, int injected, double twin_seconds)
{
    std::string text;
    if (c.pressure == Pressure::sigint)
        text += "; " + std::to_string(seen.sigints) + " SIGINTs sent";
    if (c.pressure == Pressure::stop || c.pressure == Pressure::stop_once)
        text += "; " + std::to_string(seen.stopped) + " stops and " +
                std::to_string(seen.continued) + " continues seen";
    if (c.interrupts.first > 0)
        text += "; " + std::to_string(injected) + " EINTRs injected";
    if (twin_seconds > 0) {
        char of_twin[32];
        std::snprintf(of_twin, sizeof of_twin, "; its twin %.2f s", twin_seconds);
        text += of_twin;
    }
    return text.empty() ? "" : " (" + text.substr(2) + ")";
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

// kov waits 5 s for a reply. A wait may end late by what the machine's
// load makes of it, never early. A timed case's earliest end is its wait
// from when it began (as the injector answered kov, after any delay), and
// the time kov was surely stopped after: to the nanosecond. Its latest is
// its twin's end, the time kov may have been stopped and its twin not, and
// `late` for what kov does beyond its twin and for the order in which a
// loaded machine gets round to the two as they wake together: with its
// emulator on a seventh of a core, either ended up to 0.37 s after the
// other. A case that waits for nothing ends within quick_seconds.
const double wait_seconds = 5.0, late = 0.5, quick_seconds = 4;

// What is wrong with how long a case's kov took, all times read from the
// clock but its tally.
std::string time_wrong(const Case &c, double started, const Seen &seen, const Twin &twin,
                       const Tally &tally)
{
    const double seconds = seen.ended - started;
    char text[200] = "";
    if (c.seconds == 0) {
        if (seconds > quick_seconds)
            std::snprintf(text, sizeof text, " took %.3f s, past its latest end, %.3f s;",
                          seconds, quick_seconds);
        return text;
    }
    if (!WIFEXITED(twin.status) || WEXITSTATUS(twin.status) != 0) {
        std::snprintf(text, sizeof text, " its twin %s;",
                      WIFEXITED(twin.status) && WEXITSTATUS(twin.status) == 2
                          ? "saw no wait of kov's begin"
                          : "failed its wait");
        return text;
    }
    const bool began = tally.wait_began > 0;
    const double from = began ? tally.wait_began : started;
    const double earliest = from - started + c.seconds + surely_stopped_after(seen, from);
    const double beyond_twin = stopped_beyond_twin(seen, twin.ended);
    const double latest = twin.ended - started + beyond_twin + late;
    if (seconds < earliest)
        std::snprintf(text, sizeof text,
                      " took %.3f s, %.3f s before its earliest end, %.3f s%s;", seconds,
                      earliest - seconds, earliest, began ? " (from its wait's beginning)" : "");
    else if (seconds > latest)
        std::snprintf(text, sizeof text,
                      " took %.3f s, %.3f s past its latest end, %.3f s: its twin's end at "
                      "%.3f s, %.3f s that kov may have been stopped and its twin not, and "
                      "%.2f s;",
                      seconds, seconds - latest, latest, twin.ended - started, beyond_twin,
                      late);
    return text;
}

// Runs one case and returns its line: ok or FAIL, the time, what it is,
// what its pressure did, and for a failure what differed. kov's output
// waits in the pipe until it ends, being a few lines at most.
std::string run_case(const char *kov, const Case &c)
{
    const sigset_t chld = sigchld_only();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &chld, &before);
    // a wait's twin, and the injector that tells it when kov's wait began
    Twin twin;
    Injector injector;
    if (c.seconds > 0) {
        int began[2];
        if (pipe2(began, O_CLOEXEC) != 0)
            die("pipe");
        twin = start_twin(c, before, began);
        injector = start_injector(c.interrupts, before, began);
        close(began[0]);
        close(began[1]);
    }
    if (c.pressure == Pressure::sigint)
        signal(SIGINT, SIG_IGN); // before kov's start, which the first may come before
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        die("pipe");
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
    int status = press(pid, started, c.pressure, seen, twin, injector.tally);
    const double seconds = seen.ended - started;
    const Tally tally = stop_injector(injector);
    const int injected = tally.eintrs;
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
    const double twin_seconds = twin.pid > 0 ? twin.ended - started : 0;
    wrong += time_wrong(c, started, seen, twin, tally);
    wrong += pressure_wrong(c, seen);
    const int due = interrupts_due(c.interrupts);
    if (c.interrupts.last == 0 ? injected < due : injected != due)
        wrong += " " + std::to_string(injected) + " EINTRs injected, not " +
                 (c.interrupts.last == 0 ? "at least " : "") + std::to_string(due) + ";";
    char head[64];
    std::snprintf(head, sizeof head, "%-4s %6.2f s  ", wrong.empty() ? "ok" : "FAIL", seconds);
    std::string line = head + std::string(c.what) + seen_text(c, seen, injected, twin_seconds);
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

// The table; time64_only where the kernel has no 32-bit time calls.
std::vector<Case> cases(const std::string &version, bool time64_only)
{
    const std::vector<const char *> found4 = {found_name, "@127.0.0.1"};
    const std::vector<const char *> found6 = {found_name, "@::1"};
    const std::vector<const char *> silent = {"silent.test", "@127.0.0.1"};
    const Interrupts no = no_interrupts;
    std::vector<Case> table = {
        {"lookup over IPv4", found4, found_out, 0, 0, Pressure::none, &none, no},
        {"lookup over IPv6", found6, found_out, 0, 0, Pressure::none, &none, no},
        {"version text", {"-v"}, version, 0, 0, Pressure::none, &none, no},
    };
    if (port_unreachable_comes())
        table.push_back({"closed port", {found_name, "@127.0.0.2"}, "", 1, 0, Pressure::none,
                         &none, no});
    else
        table.push_back({"closed port, where this kernel sends no port unreachable: the whole wait",
                         {found_name, "@127.0.0.2"}, "", 1, wait_seconds, Pressure::none, &none,
                         no});
    if (!time32_calls.empty())
        table.push_back({"lookup, the 32-bit time calls failing", found4, found_out, 0, 0,
                         Pressure::none, &time32_calls, no});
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
        table.push_back({"silent server" + std::string(w.what), silent, "", 1, wait_seconds,
                         Pressure::none, w.failing, no});
        table.push_back({"silent server, SIGINT ignored and sent every second" +
                             std::string(w.what),
                         silent, "", 1, wait_seconds, Pressure::sigint, w.failing, no});
        table.push_back({"silent server, stopped for 0.2 s every second" + std::string(w.what),
                         silent, "", 1, wait_seconds, Pressure::stop, w.failing, no});
    }
    // The time64 wait broken off, where nothing but the time64 calls is
    // there: kov keeps to its end by the time64 clock, 5 s after the first
    // EINTR. Every call failing at once, the clock alone ends the wait. Two
    // that fail after 2.6 s each, the first at a half second, leave 2.4 s
    // at the second, which the real wait then counts down to the
    // nanosecond: the clock's fraction of a second has gone from 0.5 past
    // 0, so that a wait that dropped the nanoseconds of the time left or of
    // the clock would end 0.4 s early. A wait stopped at 4.3 s has 0.7 s
    // left, which the kernel writes back, and the restarted one fails at
    // once: kov waits what was written back.
    if (time64_only) {
        table.push_back({"silent server, every ppoll_time64 failing with EINTR at once", silent,
                         "", 1, wait_seconds, Pressure::none, &none, {1, 0, 0}});
        table.push_back({"silent server, EINTR at the first two ppoll_time64 calls, each after "
                         "2.6 s, the first at a half second",
                         silent, "", 1, wait_seconds, Pressure::none, &none, {1, 2, 2.6}});
        table.push_back({"silent server, stopped at 4.3 s, EINTR as ppoll_time64 restarts with "
                         "0.7 s left",
                         silent, "", 1, wait_seconds, Pressure::stop_once, &none, {2, 2, 0}});
    }
    if (!socket_calls.empty()) {
        table.push_back({"lookup over IPv4, the direct socket calls failing", found4, found_out, 0,
                         0, Pressure::none, &socket_calls, no});
        table.push_back({"lookup over IPv6, the direct socket calls failing", found6, found_out, 0,
                         0, Pressure::none, &socket_calls, no});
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

// On a kernel that the machine's command line says has no seccomp
// (kov_seccomp=absent: Linux 6.1 has none on m68k, sparc64 or alpha), the
// rows that need a filter are left out of the table: those that make calls
// fail, and the timed ones, whose waits go to the injector. This line shows
// that the kernel has none indeed.
std::string seccomp_line(std::vector<Case> &table, const char *expected)
{
    if (expected == nullptr || std::strcmp(expected, "absent") != 0)
        return "";
    const size_t before = table.size();
    std::erase_if(table, [](const Case &c) { return !c.failing->empty() || c.seconds > 0; });
    errno = 0;
    const bool absent = prctl(PR_GET_SECCOMP, 0, 0, 0, 0) == -1 && errno == EINVAL;
    std::string line = absent ? "ok   " : "FAIL ";
    line += "this kernel has no seccomp: the " + std::to_string(before - table.size()) +
            " rows that need a filter (calls made to fail, a wait's injector) are left out";
    if (!absent)
        line += ", yet it has seccomp";
    return line + "\n";
}

// On a kernel that the machine's command line says refuses kov's programs
// (kov_exec=refused: x32's on a kernel booted without syscall.x32=y), the
// one line: kov -v does not start, its exec failing with ENOEXEC.
std::string refused_line(const char *kov)
{
    pid_t pid = fork();
    if (pid < 0)
        die("fork");
    if (pid == 0) {
        const char *argv[] = {kov, "-v", nullptr};
        execv(kov, const_cast<char *const *>(argv));
        _exit(errno == ENOEXEC ? 126 : 127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126)
        return "ok   kov is refused: its exec fails with ENOEXEC on this kernel\n";
    return "FAIL kov is refused: it ran or failed otherwise (status " + std::to_string(status) + ")\n";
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
    const char *exec = std::getenv("kov_exec");
    if (exec != nullptr && std::strcmp(exec, "refused") == 0) {
        std::string line = refused_line(kov);
        std::fputs(line.c_str(), stdout);
        const int refused_failed = line.compare(0, 3, "ok ") != 0;
        std::printf("kernel cases: %d passed, %d failed\n", 1 - refused_failed, refused_failed);
        if (!machine)
            return refused_failed;
        sync();
        reboot(RB_POWER_OFF);
        reboot(RB_AUTOBOOT);
        for (;;)
            pause();
    }
    pid_t server = start_server();
    const char *time32 = std::getenv("kov_time32");
    std::vector<Case> table =
        cases(version, !time32_calls.empty() && time32 && std::strcmp(time32, "absent") == 0);
    const std::string seccomp = seccomp_line(table, std::getenv("kov_seccomp"));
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
    std::string time32_row = time32_line(time32);
    std::fputs(time32_row.c_str(), stdout);
    std::fputs(seccomp.c_str(), stdout);
    const size_t ran = table.size() + !time32_row.empty() + !seccomp.empty();
    failed += time32_row.compare(0, 5, "FAIL ") == 0;
    failed += seccomp.compare(0, 5, "FAIL ") == 0;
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
