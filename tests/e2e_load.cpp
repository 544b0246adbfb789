// Faults under load: a storm of datagrams from other senders while the tool
// waits, and many lookups in a row against the real server.
#include <gtest/gtest.h>

#include <cstdio>

#include "support.h"

namespace {

const std::string decoy = reply(1, a_rr(6, 6, 6, 6));

std::vector<Send> storm(int each, int gap_us)
{
    return {{decoy, "127.0.0.53", 5353, each, gap_us},
            {decoy, "127.0.0.54", 53, each, gap_us},
            {decoy, "127.0.0.55", 5354, each, gap_us}};
}

TEST(Load, RealReplyTakenThroughADecoyStorm)
{
    FakeServer server("127.0.0.53");
    std::vector<Send> sends = storm(2000, 0);
    sends.push_back({reply(1, a_rr(1, 2, 3, 4))});
    server.answer(sends);
    Outcome r = run_kov({"host.example", "@127.0.0.53"});
    ASSERT_TRUE(server.finish());
    EXPECT_EQ(r.out, "1.2.3.4\n");
    EXPECT_EQ(r.status, 0);
    double after = r.started_at + r.seconds - server.answered_at;
    std::printf("exit %.2f ms after the real reply, behind 6000 decoys\n", after * 1e3);
    // A loose bound: it catches a wait that restarts per datagram, not noise.
    EXPECT_LT(after, 1.0);
}

TEST(Load, StormDoesNotStretchTheWait)
{
    FakeServer server("127.0.0.53");
    server.answer(storm(3000, 2000)); // about 7 s of decoys, no reply
    Outcome r = run_kov({"host.example", "@127.0.0.53"});
    server.finish();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    std::printf("gave up after %.2f s under the storm\n", r.seconds);
    EXPECT_GE(r.seconds, 4.5);
    EXPECT_LT(r.seconds, 6.5) << "the decoys stretched the wait";
}

} // namespace
