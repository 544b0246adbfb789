// The command line as the built tool sees it: which runs end in the usage
// text, which in the version text, and which are lookups.
#include <gtest/gtest.h>

#include "names.h"

#include <cstring>
#include <string>
#include <vector>

#include "support.h"

namespace {

using Args = std::vector<std::string>;

struct Case {
    const char *what;
    Args args;
};

CASE_PRINTER(Case)

const std::string long_name(256, 'a');
// 64 KiB of one-byte labels: only its first 255 characters are kept, which
// encode past 255 bytes; a copy that is not cut there runs over the buffer.
const std::string name_of_64k = [] {
    std::string s;
    while (s.size() < 65536)
        s += "a.";
    return s;
}();
// its first 254 characters, the most a name could be cut to, would encode
const std::string long_name_dot_at_254 = n253 + ".zz";

const Case usage_cases[] = {
    {"no arguments", {}},
    {"no name", {"+short", "A", "@127.0.0.53"}},
    {"only A", {"A"}},
    {"64 KiB of one-byte labels", {name_of_64k, "@127.0.0.53"}},
    {"254 characters encode past 255 bytes", {n253 + "z",
                                               "@127.0.0.53"}},
    {"over 255 characters, a dot at the 254th", {long_name_dot_at_254, "@127.0.0.53"}},
    {"64-byte label", {std::string(64, 'x') + ".example", "@127.0.0.53"}},
    {"leading dot", {".a", "@127.0.0.53"}},
    {"two dots", {"a..b", "@127.0.0.53"}},
    {"two trailing dots", {"a..", "@127.0.0.53"}},
    {"later bad name wins", {"host.example", "a..b", "@127.0.0.53"}},
    {"IPv6 with a bad hex figure", {"host.example", "@2001:zz::1"}},
    {"IPv6 with two ::", {"host.example", "@1::2::3"}},
    {"unterminated bracket", {"host.example", "@[::1"}},
    {"link-local without a zone", {"host.example", "@fe80::1"}},
    {"link-local with an interface name", {"host.example", "@fe80::1%lo"}},
    {"a colon after the zone", {"host.example", "@fe80::1%2:"}},
    {"a zone past fe80::/10", {"host.example", "@fec0::1%2"}},
    {"one colon, then a group", {"host.example", "@:1"}},
    {"two numbers and a port", {"host.example", "@1.2:53"}},
    {"bad server before a good one", {"host.example", "@1.2:53", "@127.0.0.53"}},
    {"a host name that begins with a figure", {"host.example", "@9gag.com"}},
    {"figures and dots, then a word", {"host.example", "@8.8.example"}},
    {"a letter among the figures", {"host.example", "@1e100.net"}},
    {"a host name after a good server", {"host.example", "@127.0.0.53", "@127.0.0.53x"}},
};

class Usage : public testing::TestWithParam<Case> {};

TEST_P(Usage, TextAndStatus2)
{
    FakeServer server("127.0.0.53"), server6("::1");
    Outcome r = run_kov(GetParam().args);
    EXPECT_FALSE(server.pending() || server6.pending()) << "a refused run sent a query";
    EXPECT_EQ(r.err, usage_text()) << GetParam().what;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2) << (r.signal ? strsignal(r.signal) : "");
}

INSTANTIATE_TEST_SUITE_P(Cli, Usage, testing::ValuesIn(usage_cases),
                         CASE_NAMES);

TEST(Usage, EmptyArgumentVector)
{
    Outcome r = run_kov({}, {.no_argv = true});
    EXPECT_EQ(r.err, usage_text());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 2);
}

const Case version_cases[] = {
    {"-v", {"-v"}},
    {"-V", {"-V"}},
    {"-version", {"-version"}},
    {"-vx", {"-vx"}},
    {"last name is -v", {"host.example", "-v"}},
    {"with options around", {"+short", "A", "-v", "@127.0.0.53"}},
    {"-v of any length", {"-v" + long_name}},
};

class Version : public testing::TestWithParam<Case> {};

TEST_P(Version, TextAndStatus0)
{
    FakeServer server("127.0.0.53");
    Outcome r = run_kov(GetParam().args);
    EXPECT_FALSE(server.pending()) << "the version run sent a query";
    EXPECT_EQ(r.out, version_text()) << GetParam().what;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cli, Version, testing::ValuesIn(version_cases),
                         CASE_NAMES);

} // namespace
