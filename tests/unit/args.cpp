// The server argument: parse_ipv4, which gives any text four octets and
// never an error, and parse_ns, which reads IPv6 first and takes every text
// that is no IPv6 address, and has no dotted quad before a ":", the same
// way.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "kov.h"
#include "names.h"

namespace {

struct Case {
    const char *text; // what follows the "@"
    std::array<unsigned char, 4> octets;
    bool host_name = false; // which parse_ns refuses: a figure first, and a letter
};

const Case cases[] = {
    {"127.0.0.53", {127, 0, 0, 53}},
    {"1.2", {1, 2, 0, 0}},
    {"300.0.2.1", {44, 0, 2, 1}},
    {"", {0, 0, 0, 0}},
    {"ns", {0, 0, 0, 0}},
    {"1..2", {1, 0, 2, 0}},
    {"1.2.3.4.5", {1, 2, 3, 4}},
    {"1x2.3", {1, 0, 0, 0}, true},
    {".1.2.3", {0, 1, 2, 3}},
    {"1.2.3.", {1, 2, 3, 0}},
    {"4294967297", {1, 0, 0, 0}},
    {"256.257.258.259", {0, 1, 2, 3}},
    {"010.1.1.1", {10, 1, 1, 1}},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << '@' << c.text;
}

class ParseIpv4 : public testing::TestWithParam<Case> {};

std::array<unsigned char, 4> ns_ip()
{
    return {kov::ns_ip[0], kov::ns_ip[1], kov::ns_ip[2], kov::ns_ip[3]};
}

// Through parse_ipv4, then through parse_ns after an IPv6 server, whose
// sa6 it takes out of use.
TEST_P(ParseIpv4, Octets)
{
    const Case &c = GetParam();
    std::memset(kov::ns_ip, 0xEE, sizeof kov::ns_ip);
    kov::parse_ipv4(c.text);
    EXPECT_EQ(ns_ip(), c.octets) << "parse_ipv4 of @" << c.text;
    std::memset(kov::ns_ip, 0xEE, sizeof kov::ns_ip);
    ASSERT_TRUE(kov::parse_ns("::1"));
    ASSERT_EQ(kov::parse_ns(c.text), !c.host_name) << "@" << c.text;
    if (c.host_name)
        return;
    EXPECT_EQ(ns_ip(), c.octets) << "parse_ns of @" << c.text;
    EXPECT_EQ(kov::family_of(kov::sa6), 0) << "@::1 @" << c.text;
}

INSTANTIATE_TEST_SUITE_P(Servers, ParseIpv4, testing::ValuesIn(cases));

TEST(ParseIpv4, StopsAtTheNul)
{
    // The figures after the NUL must not be read as a later octet.
    const char text[] = "1.2\0009.9";
    kov::parse_ipv4(text);
    EXPECT_EQ(kov::ns_ip[2], 0);
    EXPECT_EQ(kov::ns_ip[3], 0);
}

} // namespace

namespace {

// parse_ns: which family and address each server text gives, or its
// refusal. An IPv6 address goes straight into sa6 (family, port 53,
// address, zone as sin6_scope_id); an IPv4 one into ns_ip with sa6's family
// cleared.
enum Family { refused, ipv4, ipv6 };

struct ServerCase {
    const char *what;
    const char *text; // what follows the "@"
    Family family;
    const char *address; // as inet_pton reads it, for ipv4 and ipv6
    unsigned zone = 0;
};

CASE_PRINTER(ServerCase)

const ServerCase server_cases[] = {
    {"full", "2001:db8:0:0:0:0:0:53", ipv6, "2001:db8::53"},
    {"full, every group", "2001:db8:1:2:3:4:5:6", ipv6, "2001:db8:1:2:3:4:5:6"},
    {"compressed", "2001:db8::53", ipv6, "2001:db8::53"},
    {"all zero", "::", ipv6, "::"},
    {"loopback", "::1", ipv6, "::1"},
    {"trailing ::", "2001:db8::", ipv6, "2001:db8::"},
    {":: for one group", "1:2:3:4:5:6:7::", ipv6, "1:2:3:4:5:6:7:0"},
    {":: for one group, first", "::2:3:4:5:6:7:8", ipv6, "0:2:3:4:5:6:7:8"},
    {"v4-mapped", "::ffff:127.0.0.53", ipv6, "::ffff:7f00:35"},
    {"dotted quad after six groups", "1:2:3:4:5:6:1.2.3.4", ipv6, "1:2:3:4:5:6:102:304"},
    {"brackets", "[2001:db8::53]", ipv6, "2001:db8::53"},
    {"brackets around loopback", "[::1]", ipv6, "::1"},
    {"upper-case hex", "2001:DB8::AbCd", ipv6, "2001:db8::abcd"},
    {"leading zeros in a group", "0001:0db8::0053", ipv6, "1:db8::53"},
    {"public server", "2001:4860:4860::8888", ipv6, "2001:4860:4860::8888"},
    {"link-local with a zone", "fe80::1%2", ipv6, "fe80::1", 2},
    {"link-local in brackets with a zone", "[fe80::53%7]", ipv6, "fe80::53", 7},
    {"fe80::/10 reaches febf", "febf::1%3", ipv6, "febf::1", 3},
    {"fec0 is past fe80::/10", "fec0::1", ipv6, "fec0::1"},
    {"fe7f is below fe80::/10", "fe7f::1", ipv6, "fe7f::1"},
    {"a 9 in a group", "2001:db9::1", ipv6, "2001:db9::1"},
    {"255 in the dotted quad", "::ffff:1.2.3.255", ipv6, "::ffff:102:3ff"},
    {"largest zone", "fe80::1%4294967295", ipv6, "fe80::1", 4294967295u},
    {"too many groups", "1:2:3:4:5:6:7:8:9", refused, nullptr},
    {"a ninth group beside ::", "1::2:3:4:5:6:7:8:9", refused, nullptr},
    {":: beside eight groups", "1:2:3:4:5:6:7:8::", refused, nullptr},
    {"two ::", "1::2::3", refused, nullptr},
    {":::", "1:::2", refused, nullptr},
    {"five figures", "12345::1", refused, nullptr},
    {"bad hex figure", "2001:zz::1", refused, nullptr},
    {"a g in a group", "2001:dg8::1", refused, nullptr},
    {"single leading colon", ":1::2", refused, nullptr},
    {"one colon, then a group", ":1", refused, nullptr},
    {"single trailing colon", "1::2:", refused, nullptr},
    {"seven groups, no ::", "1:2:3:4:5:6:7", refused, nullptr},
    {"dotted quad after seven groups", "1:2:3:4:5:6:7:1.2.3.4", refused, nullptr},
    {"leading zero in the dotted quad", "::1.2.3.04", refused, nullptr},
    {"dotted quad over 255", "::1.2.3.256", refused, nullptr},
    {"short dotted quad", "::1.2.3", refused, nullptr},
    {"unterminated bracket", "[::1", refused, nullptr},
    {"text after the bracket", "[::1]:53", refused, nullptr},
    {"closing bracket alone", "::1]", refused, nullptr},
    {"link-local without a zone", "fe80::1", refused, nullptr},
    {"link-local with zone 0", "fe80::1%0", refused, nullptr},
    {"link-local with an empty zone", "fe80::1%", refused, nullptr},
    {"link-local with an interface name", "fe80::1%eth0", refused, nullptr},
    {"a colon after the zone", "fe80::1%2:", refused, nullptr},
    {"febf without a zone", "febf::1", refused, nullptr},
    {"zone on fec0, past fe80::/10", "fec0::1%3", refused, nullptr},
    {"zone on fe7f, below fe80::/10", "fe7f::1%3", refused, nullptr},
    {"zone past 32 bits", "fe80::1%4294967296", refused, nullptr},
    {"zone on a global address", "2001:db8::1%2", refused, nullptr},
    {"empty zone on a global address", "2001:db8::1%", refused, nullptr},
    {"zone 0 on a global address", "2001:db8::1%0", refused, nullptr},
    {"dotted quad and a port", "192.0.2.1:5353", ipv4, "192.0.2.1"},
    {"dotted quad with 255 and a port", "192.0.2.255:53", ipv4, "192.0.2.255"},
    {"dotted quad, a port and more", "192.0.2.1:53:x", ipv4, "192.0.2.1"},
    {"two numbers and a port", "1.2:53", refused, nullptr},
    {"a name and a port", "ns:53", refused, nullptr},
    {"dotted quad with a leading zero and a port", "010.0.0.1:53", refused, nullptr},
    {"colon alone", ":", refused, nullptr},
    {"brackets around IPv4, read as before", "[1.2.3.4]", ipv4, "0.0.0.0"},
    {"a host name that begins with a figure", "9gag.com", refused, nullptr},
    {"a host name of figures and dots, then a word", "8.8.example", refused, nullptr},
    {"a host name with a letter among figures", "1e100.net", refused, nullptr},
    {"a dot, then a letter", ".example", refused, nullptr},
    {"a letter after a dotted quad", "192.0.2.1a", refused, nullptr},
    {"an upper-case letter after figures", "10.0.0.1X", refused, nullptr},
    {"a letter after another character", "192.0.2.1#x", refused, nullptr},
    // the ends of the letters, and the bytes just past them
    {"z after a figure", "1z", refused, nullptr},
    {"Z after a figure", "1Z", refused, nullptr},
    {"a brace after a figure, read as before", "1{", ipv4, "1.0.0.0"},
    {"a bracket after a figure, read as before", "1[", ipv4, "1.0.0.0"},
    {"a host name that begins with a letter, read as before", "ns1.example.net", ipv4,
     "0.0.0.0"},
    {"a host name that begins with a hyphen, read as before", "-9gag.com", ipv4, "0.0.0.0"},
    {"an octet over 255, read as before", "127.0.0.300", ipv4, "127.0.0.44"},
    {"two octets, read as before", "127.1", ipv4, "127.1.0.0"},
    {"a # and figures, read as before", "192.0.2.1#5353", ipv4, "192.0.2.1"},
    {"a byte past 127, read as before", "192.0.2.1\xe9", ipv4, "192.0.2.1"},
};

// The 16 bytes inet_pton gives for an address, as a readable string.
std::string hex16(const unsigned char *b)
{
    char out[64];
    std::snprintf(out, sizeof out, "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:"
                  "%02x%02x:%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7],
                  b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

class ParseNs : public testing::TestWithParam<ServerCase> {};

TEST_P(ParseNs, FamilyAndAddress)
{
    const ServerCase &c = GetParam();
    // zero as the program starts, but for the address and the zone
    std::memset(kov::sa6, 0, sizeof kov::sa6);
    std::memset(kov::sa6 + 8, 0xEE, 20);
    std::memset(kov::ns_ip, 0xEE, sizeof kov::ns_ip);
    bool ok = kov::parse_ns(c.text);
    ASSERT_EQ(ok, c.family != refused) << "@" << c.text;
    if (c.family == ipv6) {
        unsigned char want[16];
        ASSERT_EQ(inet_pton(AF_INET6, c.address, want), 1);
        EXPECT_EQ(hex16(kov::sa6 + 8), hex16(want)) << "@" << c.text;
        EXPECT_EQ(kov::family_of(kov::sa6), AF_INET6);
        EXPECT_EQ(kov::sa6[2] << 8 | kov::sa6[3], 53);
        unsigned zone;
        std::memcpy(&zone, kov::sa6 + 24, 4);
        EXPECT_EQ(zone, c.zone);
        // the reference reader agrees, wherever it takes the text as it is
        unsigned char ref[16];
        if (c.text[0] != '[' && !std::strchr(c.text, '%')) {
            EXPECT_EQ(inet_pton(AF_INET6, c.text, ref), 1);
        }
    }
    if (c.family == ipv4) {
        char got[16];
        std::snprintf(got, sizeof got, "%u.%u.%u.%u", kov::ns_ip[0], kov::ns_ip[1],
                      kov::ns_ip[2], kov::ns_ip[3]);
        EXPECT_STREQ(got, c.address) << "@" << c.text;
    }
    if (c.family == refused && !std::strchr(c.text, '%') && c.text[0] != '[') {
        // the reference reader refuses it too, but for a link-local address
        // that it takes without the zone kov needs
        unsigned char ref[16];
        if (inet_pton(AF_INET6, c.text, ref) == 1) {
            EXPECT_TRUE(ref[0] == 0xFE && (ref[1] & 0xC0) == 0x80) << "@" << c.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ParseNs, testing::ValuesIn(server_cases), CASE_NAMES);

// The last server wins across families: an IPv4 text after an IPv6 one
// takes sa6 out of use, on the path of a dotted quad and a colon too.
TEST(ParseNs, IPv4AfterIPv6)
{
    for (const ServerCase &c : server_cases) {
        if (c.family != ipv4)
            continue;
        ASSERT_TRUE(kov::parse_ns("::1"));
        ASSERT_TRUE(kov::parse_ns(c.text)) << "@" << c.text;
        EXPECT_EQ(kov::family_of(kov::sa6), 0) << "@::1 @" << c.text;
    }
}

} // namespace
