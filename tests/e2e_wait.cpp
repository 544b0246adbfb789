// The bound on the wait for a reply, whatever signals come: 5 s of the
// tool's own waiting, not counting time it spends stopped. Under an
// emulator, which may start an interrupted wait over, within 10 s.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "names.h"
#include "support.h"

namespace {

using namespace std::chrono_literals;

// Runs f once at each whole second from the start, the first after one
// second, until the run has ended or `times` have gone by.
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
    double min_s, max_s;    // when the run ends, natively
    double emulated_max_s;  // when it ends at the latest under an emulator
};

CASE_PRINTER(Case)

const Case cases[] = {
    {"ignored SIGINT every second", false, {SIGINT}, SIGINT, false, 4.9, 5.8, 10.8},
    {"ignored SIGHUP every second", false, {SIGHUP}, SIGHUP, false, 4.9, 5.8, 10.8},
    {"SIGWINCH every second under strace", true, {}, SIGWINCH, false, 4.9, 5.8, 10.8},
    {"stopped for 0.2 s every second", false, {}, 0, true, 5.5, 6.8, 6.8},
};

class Wait : public testing::TestWithParam<Case> {};

TEST_P(Wait, BoundedAgainstASilentServer)
{
    const Case &c = GetParam();
    FakeServer server("127.0.0.53");
    server.answer({});
    Launch how;
    how.ignored = c.ignored;
    how.meanwhile = [&](pid_t pid, const std::atomic<bool> &ended) {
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
    if (c.traced) {
        std::vector<std::string> cmd = kov_command(args);
        cmd.insert(cmd.begin(), {"strace", "-f", "-qq", "-o", "/dev/null"});
        r = run_command(cmd, how);
    } else {
        r = run_kov(args, how);
    }
    EXPECT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_GE(r.seconds, c.min_s) << c.what << ": gave up before the wait ran out";
    EXPECT_LT(r.seconds, emulated() ? c.emulated_max_s : c.max_s)
        << c.what << ": the signals stretched the wait";
}

INSTANTIATE_TEST_SUITE_P(Signals, Wait, testing::ValuesIn(cases), CASE_NAMES);

} // namespace
