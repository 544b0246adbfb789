// The whole system-call trace of each kind of run: only the calls the tool
// needs, in order; no memory set-up, no files, no signals, no other process.
// On every path the query is sent at most once, received at most once, and
// the socket is closed before the exit.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "names.h"
#include "support.h"

namespace {

using Calls = std::vector<std::string>;

Calls then(Calls calls, const Calls &more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

const Calls exit_only = {"exit"};
const Calls one_write = {"write", "exit"};
// A wait that runs out reads nothing.
const Calls timed_out = {"socket", "connect", "sendto", "ppoll", "close"};

// What the scripted server does; "unrouted" runs against the default
// server in this namespace, which has no route to it.
enum Server { none, answers, silent, unrouted };

struct Case {
    const char *what;
    std::vector<std::string> args;
    Server server;
    Calls calls;
    const char *server_ip = "127.0.0.53"; // where the scripted server listens
};

CASE_PRINTER(Case)

const std::string ns = "@127.0.0.53";

const Case cases[] = {
    {"version", {"-v"}, none, one_write},
    {"usage", {"+short", "A"}, none, one_write},
    {"name refused", {"a..b", ns}, none, one_write},
    {"answered", {"host.example", ns}, answers, lookup_calls},
    {"answered over IPv6", {"host.example", "@::1"}, answers, lookup_calls, "::1"},
    {"closed port", {"host.example", "@127.0.0.99"}, none, then(exchange_calls, exit_only)},
    {"silent server, after the wait", {"host.example", ns}, silent, then(timed_out, exit_only)},
    {"no route", {"host.example"}, unrouted, {"socket", "connect", "close", "exit"}},
};

// True when nothing here can reach ip (IPv4, or IPv6 when it holds a ":"),
// port 53: a connected UDP socket sends nothing, and without a route the
// connect fails at once.
bool no_route_to(const char *ip)
{
    SocketAddress a = socket_address(ip, 53);
    int fd = socket(a.family(), SOCK_DGRAM, 0);
    bool unreachable = connect(fd, a.sa(), a.len) != 0 && errno == ENETUNREACH;
    close(fd);
    return unreachable;
}

// strace's lines for the tool's connect calls on a run with args.
std::vector<std::string> connects(const std::vector<std::string> &args, Outcome &r)
{
    std::vector<std::string> lines;
    for (const auto &l : host_calls(args, "trace=%network", &r))
        if (l.find("connect(") != std::string::npos)
            lines.push_back(l);
    return lines;
}

bool no_route_to_default_server()
{
    return no_route_to("9.9.9.9");
}

class Trace : public testing::TestWithParam<Case> {};

TEST_P(Trace, Calls)
{
    const Case &c = GetParam();
    if (c.server == unrouted) {
        ASSERT_TRUE(no_route_to_default_server()) << "run only in a namespace with no route";
    }
    FakeServer server(c.server_ip);
    if (c.server == answers)
        server.answer({{reply(1, a_rr(1, 2, 3, 4))}});
    if (c.server == silent)
        server.answer({});
    Outcome r;
    EXPECT_TRUE(calls_match(system_calls(c.args, &r), c.calls)) << c.what;
    if (c.server == answers) {
        EXPECT_EQ(r.out, "1.2.3.4\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Trace, testing::ValuesIn(cases), CASE_NAMES);

// Without "@", the query goes to 9.9.9.9, port 53. Shown without sending
// anything: with no route the connect fails at once and the run ends.
TEST(DefaultServer, Is9999Port53)
{
    ASSERT_TRUE(no_route_to_default_server()) << "run only in a namespace with no route";
    Outcome r;
    std::vector<std::string> calls = connects({"host.example"}, r);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("sin_port=htons(53), sin_addr=inet_addr(\"9.9.9.9\")"),
              std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("ENETUNREACH"), std::string::npos) << calls[0];
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_LT(r.seconds, 2.0) << "the connect should fail at once";
}

// The IPv6 literal of a public server goes to that address over IPv6 and
// never to an IPv4 address made from its first figures (2001 is 209 modulo
// 256). Shown without sending anything: with no route the connect fails.
TEST(ServerText, PublicIPv6LiteralNeverReachesAnIPv4Connect)
{
    const char *server = "2001:4860:4860::8888";
    ASSERT_TRUE(no_route_to(server)) << "run only in a namespace with no route";
    Outcome r;
    std::vector<std::string> calls = connects({"host.example", std::string("@") + server}, r);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("AF_INET6"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("sin6_port=htons(53)"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("\"2001:4860:4860::8888\""), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("ENETUNREACH"), std::string::npos) << calls[0];
    EXPECT_EQ(calls[0].find("209."), std::string::npos) << calls[0];
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out + r.err, "");
}

} // namespace
