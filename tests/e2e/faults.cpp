// The tool where the kernel fails its calls: a wait that comes back
// interrupted (strace's fault injection), and kernels without the 32-bit
// time calls or the direct socket calls (a seccomp filter, denied.h). The
// kernel's own faults reach only a tool that runs on this machine's
// kernel: under an emulator, the filter and the tracer would see the
// emulator's calls, so these rows are for the native build and the 32-bit
// x86 one. Every bound is counted from the query.
#include <gtest/gtest.h>

#include <signal.h>
#include <time.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "denied.h"
#include "names.h"
#include "support.h"

namespace {

using Args = std::vector<std::string>;

// Sleeps until CLOCK_MONOTONIC, the clock the whole system shares, is half
// way through a second: an end rounded to its whole second would then come
// half a second early, wherever the run before this one ended.
void until_half_second()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long to_half = (1500000000L - now.tv_nsec) % 1000000000L;
    std::this_thread::sleep_for(std::chrono::nanoseconds(to_half));
}

// The process that strace, pid, started: the tool.
pid_t traced_child(pid_t pid)
{
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = 0;
    children >> child;
    return child;
}

// Stops the tool that strace (pid) runs, stop_at_s after the query, and
// continues it at the next half second of CLOCK_MONOTONIC (the tool's
// clock) at least 0.2 s later. A wait that then comes back with a fraction
// of a second left, 0.7 s say, has its end in the next second, at fewer
// nanoseconds than the clock's: the time to it borrows a second. The tool
// alone is stopped, not strace, which would otherwise have to pass the stop
// on after the continue had come. How long it was stopped; 0 when the run
// ended first.
double stop_once(pid_t pid, FakeServer &server, const std::atomic<bool> &ended,
                 double stop_at_s)
{
    if (!server.await_query(ended))
        return 0;
    while (!ended && now_s() < server.query_at + stop_at_s)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pid_t tool = traced_child(pid);
    if (ended || tool <= 0)
        return 0;
    kill(tool, SIGSTOP);
    double stopped_at = now_s();
    double continue_at = std::ceil(stopped_at + 0.2 - 0.5) + 0.5;
    while (!ended && now_s() < continue_at)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(tool, SIGCONT);
    return now_s() - stopped_at;
}

struct InterruptCase {
    const char *what;
    bool time64_only; // the 32-bit time calls fail with ENOSYS, where the filter can show it
    std::vector<std::string> injects;
    // 0, or the tool stopped this long after the query (stop_once)
    double stop_at_s;
    // when the run ends after the query, less any time stopped (min_s 0: no
    // lower bound)
    double min_s, max_s;
};

CASE_PRINTER(InterruptCase)

// A call that strace breaks off has not counted the time left down, as an
// emulator's may not: the end is then fixed by the clock, at the first
// interruption plus the whole 5 s, to the nanosecond. A wait that the
// stop broke off has counted it down, and the kernel restarts it; strace
// then breaks the restarted one off. Either way the rows that leave a
// fraction of a second let the real wait run for it, with the time that the
// tool worked out: an end early or late by a fraction fails them.
const InterruptCase interrupt_cases[] = {
    {"EINTR at the first call", false, {"ppoll:error=EINTR:when=1"}, 0, 4.95, 5.8},
    {"EINTR after 4.8 s at the first call", false,
     {"ppoll:error=EINTR:delay_enter=4.8s:when=1"}, 0, 9.75, 10.3},
    // 5 s after the first, which comes back 1 s after the query
    {"EINTR at every call, each after 1 s", false, {"ppoll:error=EINTR:delay_enter=1s"}, 0, 5.0,
     6.5},
    // with no clock there is no end to keep to: the exchange fails
    {"EINTR, then the clock fails", false,
     {"ppoll:error=EINTR:when=1", "clock_gettime:error=EINVAL"}, 0, 0, 1},
    // the end at 4.6 s plus 5; at the second, 9.2 s, 0.4 s is left (with
    // the start at a half second, the clock's nanoseconds are then most
    // likely past the end's: the stop rows make sure of the borrow)
    {"EINTR at the first two calls, each after 4.6 s", false,
     {"ppoll:error=EINTR:delay_enter=4600ms:when=1..2"}, 0, 9.6, 10.0},
    // (at least 4.98 s: the stop that the test takes off begins when it
    // sends SIGSTOP, the one kov leaves out when kov wakes to it, a few
    // milliseconds later on a loaded machine)
    {"stopped at 4.3 s, EINTR as the wait restarts with 0.7 s left", false,
     {"ppoll:error=EINTR:when=2"}, 4.3, 4.98, 5.4},
    // the same through ppoll_time64 and clock_gettime64 alone
    {"no 32-bit time calls: EINTR at the first two waits, each after 4.6 s", true,
     {"ppoll_time64:error=EINTR:delay_enter=4600ms:when=1..2"}, 0, 9.6, 10.0},
    {"no 32-bit time calls: stopped at 4.3 s, EINTR as the wait restarts", true,
     {"ppoll_time64:error=EINTR:when=2"}, 4.3, 4.98, 5.4},
    // the end at 1.3 s plus 5 passes between the fourth, at 5.2 s with 1.1 s
    // left, and the fifth, at 6.5 s
    {"no 32-bit time calls: EINTR at every wait, each after 1.3 s", true,
     {"ppoll_time64:error=EINTR:delay_enter=1300ms"}, 0, 6.5, 6.9},
};

class Interrupted : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, WaitEndsOnTime)
{
    if (emulated())
        GTEST_SKIP() << "strace would interrupt the emulator's own calls";
    const InterruptCase &c = GetParam();
    const Numbers *n = numbers_here();
    if (c.time64_only && !n)
        GTEST_SKIP() << target().uname << " has no 32-bit time calls this kernel can take away";
    FakeServer server("127.0.0.53");
    server.answer({});
    std::vector<std::string> cmd = under_strace(c.injects, {"host.example", "@127.0.0.53"});
    if (c.time64_only)
        cmd = denying(*n, n->time32, n->enosys, cmd);
    double stopped = 0;
    Launch how;
    how.starts_kov = true;
    if (c.stop_at_s > 0)
        how.meanwhile = [&](pid_t pid, const std::atomic<bool> &ended) {
            stopped = stop_once(pid, server, ended, c.stop_at_s);
        };
    until_half_second();
    Outcome r = run_command(cmd, how);
    ASSERT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    if (c.stop_at_s > 0) {
        EXPECT_GT(stopped, 0.2) << c.what << ": the run ended before the stop";
    }
    double waited = r.ended_at - server.query_at - stopped;
    if (c.min_s > 0) { // a row that waits for nothing has no lower bound
        EXPECT_GE(waited, c.min_s) << c.what << ": the wait ended early";
    }
    EXPECT_LT(waited, c.max_s) << c.what << ": the wait went on too long";
}

INSTANTIATE_TEST_SUITE_P(Faults, Interrupted, testing::ValuesIn(interrupt_cases), CASE_NAMES);

enum Denied { clock32, time32, time64, sockets, time32_and_sockets };

struct KernelCase {
    const char *what;
    Denied denied;
    const char *error;   // the error number they fail with
    const char *server;  // where the fake name server listens
    bool silent;         // it never answers
    const char *inject;  // strace's faults besides, or nullptr
    double min_s, max_s; // when the run ends after the query (min_s 0: no lower bound)
};

CASE_PRINTER(KernelCase)

// ENOSYS is 38, EPERM 1 on x86. A kernel built without the 32-bit time
// calls fails them with ENOSYS; one before 4.3 has no direct socket calls.
// A seccomp policy that refuses the time64 calls never meets a tool that
// does not need them.
const KernelCase kernel_cases[] = {
    {"no 32-bit time calls: a lookup", time32, "38", "127.0.0.53", false, nullptr, 0, 1.5},
    {"no 32-bit time calls: a silent server", time32, "38", "127.0.0.53", true, nullptr, 4.9,
     5.8},
    {"no 32-bit time calls: EINTR at the first wait", time32, "38", "127.0.0.53", true,
     "ppoll_time64:error=EINTR:when=1", 4.95, 5.8},
    // a clock that a wait which ppoll counts down needs only when interrupted
    {"no 32-bit clock_gettime: EINTR at the first wait", clock32, "38", "127.0.0.53", true,
     "ppoll:error=EINTR:when=1", 4.95, 5.8},
    {"time64 calls refused: a lookup", time64, "1", "127.0.0.53", false, nullptr, 0, 1.5},
    {"time64 calls refused: a silent server", time64, "1", "127.0.0.53", true, nullptr, 4.9,
     5.8},
    // the clock read after the interruption: a good 32-bit reading must
    // stand, not be taken for a missing call and read again by time64
    {"time64 calls refused: EINTR at the first wait", time64, "1", "127.0.0.53", true,
     "ppoll:error=EINTR:when=1", 4.95, 5.8},
    {"no direct socket calls: IPv4", sockets, "38", "127.0.0.53", false, nullptr, 0, 1.5},
    {"no direct socket calls: IPv6", sockets, "38", "::1", false, nullptr, 0, 1.5},
    {"neither: IPv6", time32_and_sockets, "38", "::1", false, nullptr, 0, 1.5},
    {"neither: a silent server", time32_and_sockets, "38", "127.0.0.53", true, nullptr, 4.9,
     5.8},
};

class OlderKernel : public testing::TestWithParam<KernelCase> {};

TEST_P(OlderKernel, LookupStillWorks)
{
    const Numbers *n = numbers_here();
    if (!n)
        GTEST_SKIP() << target().uname << " has no fallback this kernel can show";
    const KernelCase &c = GetParam();
    std::string calls = c.denied == clock32   ? n->clock32
                        : c.denied == time32  ? n->time32
                        : c.denied == time64  ? n->time64
                        : c.denied == sockets ? n->sockets
                                              : std::string(n->time32) + "," + n->sockets;
    FakeServer server(c.server);
    server.answer(c.silent ? std::vector<Send>{} : std::vector<Send>{{reply(1, a_rr(192, 0, 2, 7))}});
    Args args = {"host.example", std::string("@") + c.server};
    std::vector<std::string> cmd = c.inject ? under_strace({c.inject}, args) : kov_command(args);
    Outcome r = run_command(denying(*n, calls, c.error, cmd), {.starts_kov = true});
    ASSERT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.err, "");
    if (c.silent) {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    } else {
        EXPECT_EQ(r.out, "192.0.2.7\n");
        EXPECT_EQ(r.status, 0);
    }
    double waited = r.ended_at - server.query_at;
    if (c.min_s > 0) { // a row that waits for nothing has no lower bound
        EXPECT_GE(waited, c.min_s) << c.what << ": the wait ended early";
    }
    EXPECT_LT(waited, c.max_s) << c.what << ": the wait went on too long";
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderKernel, testing::ValuesIn(kernel_cases), CASE_NAMES);

} // namespace
