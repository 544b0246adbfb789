// The built tool against a scripted name server: the query it sends, the
// replies it reads, hostile replies, and the exchange itself.
#include <gtest/gtest.h>

#include <cstring>
#include <signal.h>

#include <chrono>
#include <optional>
#include <thread>

#include <string>
#include <vector>

#include "dns.h"
#include "names.h"
#include "support.h"
#include "veth.h"

namespace {

using Args = std::vector<std::string>;

const std::string no_answer = reply(0, "");

struct QueryCase {
    const char *what;
    Args args;
    std::string query;
};

CASE_PRINTER(QueryCase)

const QueryCase query_cases[] = {
    {"one name", {"host.example"}, query_header + wire({"host", "example"}) + a_in},
    {"trailing dot", {"host.example."}, query_header + wire({"host", "example"}) + a_in},
    {"options around", {"+short", "A", "host.example", "+x"},
     query_header + wire({"host", "example"}) + a_in},
    {"-v first, then a name", {"-v", "host.example"},
     query_header + wire({"host", "example"}) + a_in},
    {"-v first, then the empty name", {"-v", ""}, query_header + wire({}) + a_in},
    {"a longer name, then a shorter one", {"a.much.longer.first.name.example", "host.example"},
     query_header + wire({"host", "example"}) + a_in},
    {"lower-case a is a name", {"a"}, query_header + wire({"a"}) + a_in},
    {"AAAA is a name", {"AAAA"}, query_header + wire({"AAAA"}) + a_in},
    {"root", {"."}, query_header + wire({}) + a_in},
    {"case and backslash kept", {"HoSt.a\\.b"}, query_header + wire({"HoSt", "a\\", "b"}) + a_in},
    {"bytes past 127 kept", {"h\xC3\xA9.example"},
     query_header + wire({"h\xC3\xA9", "example"}) + a_in},
    {"253 characters", {n253},
     query_header + wire({l63, l63, l63, l61}) + a_in},
    {"254 characters, the last a trailing dot", {n253 + "."},
     query_header + wire({l63, l63, l63, l61}) + a_in},
    {"-h is a name", {"-h"}, query_header + wire({"-h"}) + a_in},
    {"--help is a name", {"--help"}, query_header + wire({"--help"}) + a_in},
    {"--version is a name", {"--version"}, query_header + wire({"--version"}) + a_in},
};

class Query : public testing::TestWithParam<QueryCase> {};

TEST_P(Query, BytesOnTheWire)
{
    const QueryCase &c = GetParam();
    FakeServer server("127.0.0.53");
    server.answer({{no_answer}});
    Args args = c.args;
    args.push_back("@127.0.0.53");
    Outcome r = run_kov(args);
    ASSERT_TRUE(server.finish()) << c.what << ": no query came";
    EXPECT_EQ(server.query, c.query) << c.what;
    EXPECT_EQ(r.status, 1); // the answer holds no record
    EXPECT_EQ(r.out + r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cli, Query, testing::ValuesIn(query_cases), CASE_NAMES);

// Sends one scripted answer to the tool's lookup of host.example, from a
// server on ip, which the tool is told to ask as ask ("@" and ip unless
// given). Either may name an end of the veth pair as on_link reads it. The
// moment the query came in *query_at, where given.
Outcome lookup(const std::vector<Send> &answer, const Launch &how = {},
               const std::string &ip = "127.0.0.53", const std::string &ask = "",
               double *query_at = nullptr)
{
    FakeServer server(on_link(ip).c_str());
    server.answer(answer);
    Outcome r = run_kov({"host.example", on_link(ask.empty() ? "@" + ip : ask)}, how);
    EXPECT_TRUE(server.finish()) << "no query came";
    if (query_at)
        *query_at = server.query_at;
    return r;
}

const std::string ptr("\xC0\x0C", 2);
const std::string cname = rr(5, wire({"real", "example"}));
const std::string aaaa = rr(28, std::string(16, '\x20'));

// An owner name whose first length byte is len, from 64 to 191: a plain
// label of len bytes, then the pointer. Taken for a pointer instead, its
// second byte would end the name, and the bytes after it read as the rest of
// a record for 6.6.6.6.
std::string long_label_owner(unsigned char len)
{
    std::string run = std::string(1, 'z') + be16(1) + be16(1) + std::string(4, '\0') +
                      be16(4) + "\6\6\6\6";
    run.resize(len, 'z');
    return std::string(1, static_cast<char>(len)) + run + ptr;
}

struct ReplyCase {
    const char *what;
    std::string reply;
    std::string out;
    int status;
};

CASE_PRINTER(ReplyCase)

const ReplyCase reply_cases[] = {
    {"CNAME then two A", reply(3, cname + a_rr(192, 0, 2, 1) + a_rr(192, 0, 2, 2)),
     "192.0.2.1\n192.0.2.2\n", 0},
    {"A with RDLENGTH 5 skipped", reply(2, rr(1, "\1\2\3\4\5") + a_rr(1, 2, 3, 4)),
     "1.2.3.4\n", 0},
    {"A with RDLENGTH 3 skipped", reply(1, rr(1, "\1\2\3")), "", 1},
    {"AAAA skipped", reply(2, aaaa + a_rr(1, 2, 3, 4)), "1.2.3.4\n", 0},
    {"AAAA alone", reply(1, aaaa), "", 1},
    {"TYPE compared in full", reply(1, rr(0x0101, "\1\2\3\4")), "", 1},
    {"class CH printed", reply(1, rr(1, "\1\2\3\4", 3)), "1.2.3.4\n", 0},
    {"owner label then pointer",
     reply(1, rr(1, "\5\6\7\10", 1, "\3www" + ptr)), "5.6.7.8\n", 0},
    {"owner written out",
     reply(1, rr(1, "\5\6\7\10", 1, wire({"host", "example"}))), "5.6.7.8\n", 0},
    {"label lengths 64 to 191 are plain",
     reply(2, rr(1, "\1\1\1\1", 1, std::string(1, '\x7F') + std::string(127, 'z') + ptr) +
                  a_rr(2, 2, 2, 2)),
     "1.1.1.1\n2.2.2.2\n", 0},
    {"label length 0x80 is a label, not a pointer",
     reply(1, rr(1, "\1\1\1\1", 1, long_label_owner(0x80))), "1.1.1.1\n", 0},
    {"label length 0xBF is a label, not a pointer",
     reply(1, rr(1, "\1\1\1\1", 1, long_label_owner(0xBF))), "1.1.1.1\n", 0},
    {"a 300-byte record before the A record",
     reply(2, rr(16, std::string(300, 't')) + a_rr(1, 2, 3, 4)), "1.2.3.4\n", 0},
    {"zeros and 255", reply(1, a_rr(10, 0, 0, 255)), "10.0.0.255\n", 0},
    {"every width", reply(2, a_rr(0, 9, 10, 99) + a_rr(100, 199, 200, 255)),
     "0.9.10.99\n100.199.200.255\n", 0},
    {"same address twice", reply(2, a_rr(1, 2, 3, 4) + a_rr(1, 2, 3, 4)),
     "1.2.3.4\n1.2.3.4\n", 0},
    {"ANCOUNT 0", reply(0, a_rr(1, 2, 3, 4)), "", 1},
    {"ANCOUNT below the records", reply(1, a_rr(1, 2, 3, 4) + a_rr(5, 6, 7, 8)),
     "1.2.3.4\n", 0},
    {"RCODE 3 with an A record", reply(1, a_rr(1, 2, 3, 4), 0x8183), "1.2.3.4\n", 0},
    {"NXDOMAIN", reply(0, "", 0x8183), "", 1},
    {"SERVFAIL", reply(0, "", 0x8182), "", 1},
    {"REFUSED", reply(0, "", 0x8185), "", 1},
    {"TC set", reply(1, a_rr(1, 2, 3, 4), 0x8380), "1.2.3.4\n", 0},
    {"QR clear", reply(1, a_rr(1, 2, 3, 4), 0x0100), "1.2.3.4\n", 0},
    {"another ID and another question, taken all the same",
     reply(1, a_rr(1, 2, 3, 4)).replace(0, 2, "\x12\x34").replace(13, 4, "evil"), "1.2.3.4\n",
     0},
    {"QDCOUNT 0, one question passed all the same",
     reply(1, a_rr(1, 2, 3, 4)).replace(4, 2, be16(0)), "1.2.3.4\n", 0},
    {"QDCOUNT 2, one question passed all the same",
     reply(1, a_rr(1, 2, 3, 4)).replace(4, 2, be16(2)), "1.2.3.4\n", 0},
    {"header alone", reply(5, "").substr(0, 12), "", 1},
    {"shorter than a header", reply(1, a_rr(1, 2, 3, 4)).substr(0, 11), "", 1},
    {"ANCOUNT 65535 with one record", reply(65535, a_rr(1, 2, 3, 4)), "1.2.3.4\n", 0},
    {"RDLENGTH past the end",
     reply(3, a_rr(1, 2, 3, 4) + ptr + be16(16) + be16(1) + std::string(4, '\0') +
                  be16(0xFFFF) + "xxxxxxxx" + a_rr(5, 6, 7, 8)),
     "1.2.3.4\n", 0},
    {"name running past the end", reply(2, a_rr(1, 2, 3, 4) + "\x3F" "abc"),
     "1.2.3.4\n", 0},
    {"pointer cut after its first byte", reply(2, a_rr(1, 2, 3, 4) + "\xC0"),
     "1.2.3.4\n", 0},
};

class Reply : public testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, Printed)
{
    const ReplyCase &c = GetParam();
    Outcome r = lookup({{c.reply}});
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Walk, Reply, testing::ValuesIn(reply_cases), CASE_NAMES);

// A valid reply cut at every length: only the records wholly inside the
// cut are printed, never a crash, never a byte taken from past the cut.
TEST(Reply, CutAtEveryLength)
{
    const std::string records[] = {
        cname,
        rr(1, "\1\2\3\4", 1, wire({"host", "example"})),
        rr(1, "\5\6\7\10", 1, "\3www" + ptr),
        a_rr(9, 9, 9, 9),
    };
    const char *addresses[] = {"", "1.2.3.4\n", "5.6.7.8\n", "9.9.9.9\n"};
    std::string all;
    for (const auto &rec : records)
        all += rec;
    const std::string full = reply(4, all);
    for (size_t cut = 0; cut <= full.size(); cut++) {
        std::string expect;
        size_t end = 30; // header and question
        for (int i = 0; i < 4; i++) {
            end += records[i].size();
            if (end <= cut)
                expect += addresses[i];
        }
        Outcome r = lookup({{full.substr(0, cut)}});
        EXPECT_EQ(r.out, expect) << "cut at " << cut;
        EXPECT_EQ(r.status, expect.empty() ? 1 : 0) << "cut at " << cut;
    }
}

TEST(Exchange, EmptyDatagramFails)
{
    Outcome r = lookup({{""}});
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
}

// A 3000-byte reply is read as its first 2048 bytes: the records before
// byte 2048 are printed, the one across it and those after it are not.
TEST(Exchange, LongReplyReadAsFirst2048Bytes)
{
    const size_t head = reply(0, "").size();
    std::string answers, expect;
    unsigned count = 0;
    while (head + answers.size() + 16 + 12 <= 2040) {
        unsigned char n = static_cast<unsigned char>(count++);
        answers += a_rr(10, 1, n, n);
        expect += "10.1." + std::to_string(n) + "." + std::to_string(n) + "\n";
    }
    // a TXT record fills up to byte 2040, where an A record straddles 2048
    answers += rr(16, std::string(2040 - head - answers.size() - 12, 't'));
    count++;
    ASSERT_EQ(head + answers.size(), 2040u);
    while (head + answers.size() < 3000) {
        answers += a_rr(7, 7, 7, 7);
        count++;
    }
    std::string big = reply(count, answers);
    ASSERT_GE(big.size(), 3000u);
    Outcome r = lookup({{big}});
    EXPECT_EQ(r.out, expect);
    EXPECT_EQ(r.status, 0);
}

// The exchange over each family: the same steps and the same guarantees.
// Addresses with "%a" or "%b" are on that end of the veth pair.
struct Family {
    const char *what;
    const char *server; // where the scripted server listens
    const char *ask;    // the tool's server text for it
    const char *closed; // a server text where nothing listens on port 53
    const char *other;  // another address that reaches the tool, for a decoy
};

CASE_PRINTER(Family)

const Family families[] = {
    {"IPv4", "127.0.0.53", "@127.0.0.53", "@127.0.0.99", "127.0.0.54"},
    // no address but ::1 reaches ::1, so its decoy is the other port's alone
    {"IPv6", "::1", "@::1", "@::1", nullptr},
    // asked through the other end, so that the query crosses the pair
    {"IPv6 link-local", "fe80::a%a", "@fe80::a%b", "@fe80::b%a", "fe80::b%b"},
};

class Over : public testing::TestWithParam<Family> {};

TEST_P(Over, Answered)
{
    const Family &f = GetParam();
    Outcome r = lookup({{reply(1, a_rr(1, 2, 3, 4))}}, {}, f.server, f.ask);
    EXPECT_EQ(r.out, "1.2.3.4\n");
    EXPECT_EQ(r.status, 0);
}

TEST_P(Over, DecoysIgnored)
{
    const Family &f = GetParam();
    const std::string decoy = reply(1, a_rr(6, 6, 6, 6));
    std::vector<Send> sends = {{decoy, on_link(f.server), 5353}};
    if (f.other)
        sends.push_back({decoy, on_link(f.other), 53});
    sends.push_back({reply(1, a_rr(1, 2, 3, 4))});
    Outcome r = lookup(sends, {}, f.server, f.ask);
    EXPECT_EQ(r.out, "1.2.3.4\n");
    EXPECT_EQ(r.status, 0);
}

TEST_P(Over, SilentServerWaitsFiveSeconds)
{
    double asked = 0;
    Outcome r = lookup({}, {}, GetParam().server, GetParam().ask, &asked);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    // The one timing that is a behaviour: the wait is 5 s, not 4 or 6,
    // counted from the query, whenever the tool got to send it.
    EXPECT_GE(r.ended_at - asked, 5.0) << "gave up before the wait ran out";
    EXPECT_LT(r.ended_at - asked, 5.3) << "waited past its bound";
}

TEST_P(Over, ClosedPortFailsAtOnce)
{
    Outcome r = run_kov({"host.example", on_link(GetParam().closed)});
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.seconds, 4.0) << "waited on a refused port";
}

INSTANTIATE_TEST_SUITE_P(Exchange, Over, testing::ValuesIn(families), CASE_NAMES);

// Job control: a stop and continue (Ctrl-Z, fg) while the tool waits. The
// wait goes on after it for what was left of its 5 s; a reply that came in
// while the tool was stopped is taken as soon as it runs again. Every time
// is counted from the moment the query came.
struct StopCase {
    const char *what;
    const char *server;
    int reply_ms; // when the server answers; -1: never
    int stop_ms, cont_ms; // when the tool is stopped and continued
    std::string out;
    int status;
    double min_s, max_s; // when the run ends
};

CASE_PRINTER(StopCase)

const StopCase stop_cases[] = {
    {"reply after the continue", "127.0.0.53", 1500, 400, 500, "1.2.3.4\n", 0, 1.5, 1.8},
    {"reply while stopped, taken on the continue", "127.0.0.53", 500, 200, 1500, "1.2.3.4\n", 0,
     1.5, 1.8},
    // (a process stops a moment after the signal is sent: a few ms less)
    {"silent server, 5 s of waiting and 0.5 s stopped", "127.0.0.53", -1, 1000, 1500, "", 1, 5.45,
     5.8},
    {"IPv6, reply while stopped", "::1", 500, 200, 1500, "1.2.3.4\n", 0, 1.5, 1.8},
};

class JobControl : public testing::TestWithParam<StopCase> {};

TEST_P(JobControl, WaitSurvivesStopAndContinue)
{
    const StopCase &c = GetParam();
    FakeServer server(c.server);
    std::vector<Send> sends;
    if (c.reply_ms >= 0)
        sends.push_back({.bytes = reply(1, a_rr(1, 2, 3, 4)), .delay_ms = c.reply_ms});
    server.answer(sends);
    Launch how;
    how.meanwhile = [&](pid_t pid, const std::atomic<bool> &ended) {
        if (!server.await_query(ended))
            return;
        std::this_thread::sleep_until(std::chrono::steady_clock::now() +
                                      std::chrono::milliseconds(c.stop_ms));
        kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.cont_ms - c.stop_ms));
        kill(pid, SIGCONT);
    };
    Outcome r = run_kov({"host.example", std::string("@") + c.server}, how);
    ASSERT_TRUE(server.finish()) << "no query came";
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.status, c.status);
    EXPECT_GE(r.ended_at - server.query_at, c.min_s);
    EXPECT_LT(r.ended_at - server.query_at, c.max_s);
}

INSTANTIATE_TEST_SUITE_P(Exchange, JobControl, testing::ValuesIn(stop_cases), CASE_NAMES);

// Standard output that takes no address: the tool does not look at what its
// writes return, and finds the address all the same; a broken pipe ends it
// as it ends any program that sets no handler, by SIGPIPE (141 in a shell),
// unless it inherits SIGPIPE ignored.
struct StdoutCase {
    const char *what;
    Stdout to;
    int status, signal;
    std::vector<int> ignored = {};
};

CASE_PRINTER(StdoutCase)

const StdoutCase stdout_cases[] = {
    {"closed", Stdout::closed, 0, 0},
    {"dev full", Stdout::full, 0, 0},
    {"broken pipe", Stdout::broken_pipe, -1, SIGPIPE},
    {"broken pipe, SIGPIPE ignored", Stdout::broken_pipe, 0, 0, {SIGPIPE}},
};

class StdoutTo : public testing::TestWithParam<StdoutCase> {};

TEST_P(StdoutTo, Found)
{
    const StdoutCase &c = GetParam();
    Outcome r = lookup({{reply(1, a_rr(1, 2, 3, 4))}}, {.stdout_to = c.to, .ignored = c.ignored});
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.signal, c.signal) << c.what << ": " << strsignal(r.signal);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Exchange, StdoutTo, testing::ValuesIn(stdout_cases), CASE_NAMES);

// No descriptor left for the socket: a failed lookup, silent, and nothing
// sent. Natively by RLIMIT_NOFILE; an emulator needs descriptors of its own
// to load the tool, so there the host's socket call is failed with EMFILE.
TEST(Exchange, NoSocketFails)
{
    FakeServer server("127.0.0.53");
    Outcome r;
    if (emulated()) {
        r = run_command(under_strace({"socket:error=EMFILE"}, {"host.example", "@127.0.0.53"}),
                        {.starts_kov = true});
    } else {
        r = run_kov({"host.example", "@127.0.0.53"}, {.nofile = 3});
    }
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(server.pending()) << "a query went out";
}

// With fd 0 closed the socket is fd 0, a descriptor like any other.
TEST(Exchange, StdinClosedStillFound)
{
    Outcome r = lookup({{reply(1, a_rr(1, 2, 3, 4))}}, {.close_stdin = true});
    EXPECT_EQ(r.out, "1.2.3.4\n");
    EXPECT_EQ(r.status, 0);
}

struct ServerCase {
    const char *what;
    Args args;
    const char *reached; // "%a", "%b": on that end of the veth pair
};

CASE_PRINTER(ServerCase)

const ServerCase server_cases[] = {
    {"two octets", {"@127.1"}, "127.1.0.0"},
    {"octet modulo 256", {"@127.0.0.300"}, "127.0.0.44"},
    {"later server wins", {"@127.0.0.9", "@127.0.0.10"}, "127.0.0.10"},
    {"IPv6", {"@::1"}, "::1"},
    {"IPv6 in brackets", {"@[::1]"}, "::1"},
    {"v4-mapped IPv6 reaches the IPv4 server", {"@::ffff:127.0.0.53"}, "127.0.0.53"},
    {"dotted quad and a port", {"@127.0.0.53:5353"}, "127.0.0.53"},
    {"IPv6 after IPv4 wins", {"@127.0.0.9", "@::1"}, "::1"},
    {"IPv4 after IPv6 wins", {"@::1", "@127.0.0.10"}, "127.0.0.10"},
    {"dotted quad and a port after IPv6 wins", {"@::1", "@127.0.0.53:5353"}, "127.0.0.53"},
    {"IPv6 after a dotted quad and a port wins", {"@127.0.0.53:5353", "@::1"}, "::1"},
    {"255 in the dotted quad with a port", {"@127.0.0.255:53"}, "127.0.0.255"},
    {"255 in the v4-mapped quad", {"@::ffff:127.0.0.255"}, "127.0.0.255"},
    {"link-local through the other end", {"@fe80::a%b"}, "fe80::a%a"},
    {"link-local in brackets", {"@[fe80::a%b]"}, "fe80::a%a"},
    {"link-local through its own end", {"@fe80::a%a"}, "fe80::a%a"},
    {"link-local after IPv4 wins", {"@127.0.0.9", "@fe80::a%b"}, "fe80::a%a"},
    {"a # ends the address", {"@127.0.0.53#5353"}, "127.0.0.53"},
    // no figures, so 0.0.0.0, which the kernel takes as this host
    {"a name reaches this host", {"@ns1.example.net"}, "127.0.0.1"},
};

class Server : public testing::TestWithParam<ServerCase> {};

TEST_P(Server, Reached)
{
    const ServerCase &c = GetParam();
    // the ones that must not be asked, unless they are the one
    const std::string reached = c.reached;
    std::optional<FakeServer> decoy4, decoy6;
    if (reached != "127.0.0.9")
        decoy4.emplace("127.0.0.9");
    if (reached != "::1")
        decoy6.emplace("::1");
    FakeServer server(on_link(c.reached).c_str());
    server.answer({{reply(1, a_rr(1, 2, 3, 4))}});
    Args args = {"host.example"};
    for (const auto &a : c.args)
        args.push_back(on_link(a));
    Outcome r = run_kov(args);
    EXPECT_TRUE(server.finish()) << c.what;
    for (auto *decoy : {&decoy4, &decoy6}) {
        if (*decoy) {
            EXPECT_FALSE((*decoy)->pending()) << "an earlier server was asked";
        }
    }
    EXPECT_EQ(r.out, "1.2.3.4\n");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Args, Server, testing::ValuesIn(server_cases), CASE_NAMES);

} // namespace
