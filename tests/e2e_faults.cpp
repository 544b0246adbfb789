// The tool where the kernel fails its calls: a wait that comes back
// interrupted (strace's fault injection), and kernels without the 32-bit
// time calls or the direct socket calls (a seccomp filter). The kernel's own
// faults reach only a tool that runs on this machine's kernel: under an
// emulator, the filter and the tracer would see the emulator's calls, so
// these rows are for the native build and the 32-bit x86 one.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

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

struct InterruptCase {
    const char *what;
    std::vector<std::string> injects;
    double min_s, max_s; // when the run ends, from its start (min_s 0: no lower bound)
};

CASE_PRINTER(InterruptCase)

// The call breaks off without counting the time left down, as an
// emulator's may: the end is then fixed by the clock, at the first
// interruption plus the whole 5 s, to the nanosecond.
const InterruptCase interrupt_cases[] = {
    {"EINTR at the first call", {"ppoll:error=EINTR:when=1"}, 4.95, 5.8},
    {"EINTR after 4.8 s at the first call", {"ppoll:error=EINTR:delay_enter=4.8s:when=1"}, 9.5,
     10.3},
    // 5 s after the first, which comes back 1 s after the start
    {"EINTR at every call, each after 1 s", {"ppoll:error=EINTR:delay_enter=1s"}, 5.0, 6.5},
    // with no clock there is no end to keep to: the exchange fails
    {"EINTR, then the clock fails", {"ppoll:error=EINTR:when=1", "clock_gettime:error=EINVAL"},
     0, 1},
};

class Interrupted : public testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, WaitEndsOnTime)
{
    if (emulated())
        GTEST_SKIP() << "strace would interrupt the emulator's own calls";
    const InterruptCase &c = GetParam();
    FakeServer server("127.0.0.53");
    server.answer({});
    until_half_second();
    Outcome r = run_command(under_strace(c.injects, {"host.example", "@127.0.0.53"}));
    EXPECT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    if (c.min_s > 0) { // a row that waits for nothing has no lower bound
        EXPECT_GE(r.seconds, c.min_s) << c.what << ": the wait ended early";
    }
    EXPECT_LT(r.seconds, c.max_s) << c.what << ": the wait went on too long";
}

INSTANTIATE_TEST_SUITE_P(Faults, Interrupted, testing::ValuesIn(interrupt_cases), CASE_NAMES);

// The numbers of the calls that a kernel may lack, for each processor whose
// tool falls back from them and that this machine's kernel runs: its
// audit architecture (the filter's) and its own numbers (asm/unistd_32.h).
struct Numbers {
    const char *uname;
    const char *arch;
    const char *clock32; // clock_gettime
    const char *time32;  // clock_gettime, ppoll
    const char *time64;  // clock_gettime64, ppoll_time64
    const char *sockets; // socket, connect, sendto, recvfrom
};

const Numbers numbers[] = {
    {"i686", "0x40000003", "265", "265,309", "403,414", "359,362,369,371"},
};

const Numbers *numbers_here()
{
    for (const Numbers &n : numbers)
        if (target().uname == n.uname && !emulated())
            return &n;
    return nullptr;
}

enum Denied { clock32, time32, time64, sockets, time32_and_sockets };

struct KernelCase {
    const char *what;
    Denied denied;
    const char *error;   // the error number they fail with
    const char *server;  // where the fake name server listens
    bool silent;         // it never answers
    const char *inject;  // strace's faults besides, or nullptr
    double min_s, max_s; // when the run ends (min_s 0: no lower bound)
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
    cmd.insert(cmd.begin(), {KOV_DENY, n->arch, c.error, calls});
    Outcome r = run_command(cmd);
    EXPECT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.err, "");
    if (c.silent) {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    } else {
        EXPECT_EQ(r.out, "192.0.2.7\n");
        EXPECT_EQ(r.status, 0);
    }
    if (c.min_s > 0) { // a row that waits for nothing has no lower bound
        EXPECT_GE(r.seconds, c.min_s) << c.what << ": the wait ended early";
    }
    EXPECT_LT(r.seconds, c.max_s) << c.what << ": the wait went on too long";
}

INSTANTIATE_TEST_SUITE_P(Faults, OlderKernel, testing::ValuesIn(kernel_cases), CASE_NAMES);

} // namespace
