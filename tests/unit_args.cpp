// parse_ipv4: any text after "@" gives four octets and never an error.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "kov.h"

namespace {

struct Case {
    const char *text; // what follows the "@"
    std::array<unsigned char, 4> octets;
};

const Case cases[] = {
    {"127.0.0.53", {127, 0, 0, 53}},
    {"1.2", {1, 2, 0, 0}},
    {"300.0.2.1", {44, 0, 2, 1}},
    {"", {0, 0, 0, 0}},
    {"ns", {0, 0, 0, 0}},
    {"1..2", {1, 0, 2, 0}},
    {"1.2.3.4.5", {1, 2, 3, 4}},
    {"1x2.3", {1, 0, 0, 0}},
    {".1.2.3", {0, 1, 2, 3}},
    {"1.2.3.", {1, 2, 3, 0}},
    {"4294967297", {1, 0, 0, 0}},
    {"256.257.258.259", {0, 1, 2, 3}},
    {"010.1.1.1", {10, 1, 1, 1}},
    {"127.1", {127, 1, 0, 0}},
    {"127.0.0.300", {127, 0, 0, 44}},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << '@' << c.text;
}

class ParseIpv4 : public testing::TestWithParam<Case> {};

TEST_P(ParseIpv4, Octets)
{
    const Case &c = GetParam();
    kov::ns_ip[0] = kov::ns_ip[1] = kov::ns_ip[2] = kov::ns_ip[3] = 0xEE;
    kov::parse_ipv4(c.text);
    std::array<unsigned char, 4> got = {kov::ns_ip[0], kov::ns_ip[1],
                                        kov::ns_ip[2], kov::ns_ip[3]};
    EXPECT_EQ(got, c.octets) << "@" << c.text;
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
