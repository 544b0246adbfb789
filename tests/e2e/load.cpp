// Faults under load: a storm of datagrams from other senders while the tool
// waits, and many lookups in a row against the real server.
#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "support.h"

namespace {

const std::string decoy = reply(1, a_rr(6, 6, 6, 6));

// `each` decoys from each of three other senders, taking turns, gap_us
// between one datagram and the next.
std::vector<Send> storm(int each, int gap_us)
{
    std::vector<Send> sends;
    for (int i = 0; i < each; i++)
        for (auto [ip, port] : {std::pair{"127.0.0.53", 5353}, std::pair{"127.0.0.54", 53},
                                std::pair{"127.0.0.55", 5354}})
            sends.push_back({decoy, ip, port, gap_us});
    return sends;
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
    double after = r.ended_at - server.answered_at;
    std::printf("exit %.2f ms after the real reply, behind 6000 decoys\n", after * 1e3);
    // A loose bound: it catches a wait that restarts per datagram, not noise.
    EXPECT_LT(after, 1.0);
}

TEST(Load, StormDoesNotStretchTheWait)
{
    FakeServer server("127.0.0.53");
    server.answer(storm(3000, 700)); // about 7 s of decoys, no reply
    Outcome r = run_kov({"host.example", "@127.0.0.53"});
    ASSERT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 1);
    std::printf("gave up after %.2f s under the storm\n", r.seconds);
    double waited = r.ended_at - server.query_at;
    EXPECT_GE(waited, 5.0);
    EXPECT_LT(waited, 5.3) << "the decoys stretched the wait";
}

} // namespace
