// The bound on the wait for a reply, whatever signals come: 5 s of the
// tool's own waiting from the query, not counting time it spends stopped.
// Under an emulator, whose wait a signal may break off, at most 5 s after
// the first signal. The same again for a 32-bit tool on a kernel without
// the 32-bit time calls (denied.h), where this kernel runs it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "denied.h"
#include "names.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;

// Runs f once at each whole second from now, the first after one second,
// until the run has ended or `times` have gone by.
void every_second(const std::atomic<bool> &ended, int times, const std::function<void()> &f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= times; i++) {
        while (!ended && std::chrono::steady_clock::now() < start + i * 1s)
            std::this_thread::sleep_for(5ms);
        if (ended)
            return;
        f();
    }
}

struct Case {
    const char *what;
    bool traced;            // the tool runs under strace
    std::vector<int> ignored; // signals it inherits as ignored
    int signal;             // sent every second to its process group; 0: none
    bool stops;             // stopped for 0.2 s at every whole second
    bool time64_only;       // the 32-bit time calls fail with ENOSYS
    double min_s, max_s;    // when the run ends after the query, natively
    double emulated_max_s;  // when it ends at the latest under an emulator
    // Under the emulator's own trace, which shows the tool's calls (a
    // seccomp filter would see the emulator's): the wait reads the clock
    // after the signals break it off, and makes the 32-bit time calls
    // alone. A tool that made a time64 call where the 32-bit one works
    // would fail under a policy that refuses the time64 calls. Natively,
    // an ignored signal never breaks the wait off; the rows in faults.cpp
    // refuse the time64 calls there.
    bool guest_calls = false;
};

CASE_PRINTER(Case)

const Case cases[] = {
    // (an ignored SIGHUP takes the same path)
    {"ignored SIGINT every second", false, {SIGINT}, SIGINT, false, false, 5.0, 5.3, 6.3},
    {"SIGWINCH every second under strace", true, {}, SIGWINCH, false, false, 5.0, 5.3, 6.3},
    // five stops of 0.2 s come before the 5 s of waiting are done
    {"stopped for 0.2 s every second", false, {}, 0, true, false, 5.9, 6.4, 6.6},
    {"no 32-bit time calls: ignored SIGINT every second", false, {SIGINT}, SIGINT, false, true,
     5.0, 5.3, 6.3},
    {"no 32-bit time calls: stopped for 0.2 s every second", false, {}, 0, true, true, 5.9, 6.4,
     6.6},
    {"ignored SIGINT every second: ppoll and clock_gettime alone", false, {SIGINT}, SIGINT, false,
     false, 5.0, 5.3, 6.3, true},
};

// The calls of the wait, from the query sent to the socket closed.
std::vector<std::string> wait_calls(const std::vector<std::string> &calls)
{
    auto sent = std::find(calls.begin(), calls.end(), "sendto");
    auto closed = std::find(sent, calls.end(), "close");
    return {sent == calls.end() ? sent : sent + 1, closed};
}

class Wait : public testing::TestWithParam<Case> {};

TEST_P(Wait, BoundedAgainstASilentServer)
{
    const Case &c = GetParam();
    const Numbers *n = numbers_here();
    if (c.time64_only && !n)
        GTEST_SKIP() << target().uname << " has no 32-bit time calls this kernel can take away";
    if (c.guest_calls && !emulated())
        GTEST_SKIP() << "an ignored signal breaks off the wait under an emulator alone";
    FakeServer server("127.0.0.53");
    server.answer({});
    Launch how;
    how.ignored = c.ignored;
    how.starts_kov = true;
    how.meanwhile = [&](pid_t pid, const std::atomic<bool> &ended) {
        if (!server.await_query(ended))
            return;
        every_second(ended, 12, [&] {
            if (c.signal != 0)
                kill(-pid, c.signal);
            if (c.stops) {
                kill(-pid, SIGSTOP);
                std::this_thread::sleep_for(200ms);
                kill(-pid, SIGCONT);
            }
        });
    };
    std::vector<std::string> args = {"host.example", "@127.0.0.53"};
    Outcome r;
    std::vector<std::string> calls;
    if (c.guest_calls) {
        calls = system_calls(args, &r, how);
    } else if (c.time64_only) {
        r = run_command(denying(*n, n->time32, n->enosys, kov_command(args)), how);
    } else if (c.traced) {
        r = run_command(under_strace({}, args), how);
    } else {
        r = run_kov(args, how);
    }
    ASSERT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    double waited = r.ended_at - server.query_at;
    EXPECT_GE(waited, c.min_s) << c.what << ": gave up before the wait ran out";
    EXPECT_LT(waited, emulated() ? c.emulated_max_s : c.max_s)
        << c.what << ": the signals stretched the wait";
    if (c.guest_calls) {
        std::vector<std::string> waits = wait_calls(calls);
        EXPECT_NE(std::count(waits.begin(), waits.end(), "clock_gettime"), 0)
            << "the signals never broke the wait off: " << testing::PrintToString(calls);
        std::vector<std::string> others;
        std::copy_if(waits.begin(), waits.end(), std::back_inserter(others),
                     [](const std::string &call) { return call != "ppoll" && call != "clock_gettime"; });
        EXPECT_EQ(others, std::vector<std::string>{})
            << "the wait makes other calls where ppoll and clock_gettime work: "
            << testing::PrintToString(calls);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, Wait, testing::ValuesIn(cases), CASE_NAMES);

} // namespace
