// encode_qname and build_query: the bytes that go on the wire, and the names
// that must never get there.
#include <gtest/gtest.h>

#include "names.h"

#include <cstring>
#include <string>
#include <vector>

#include "dns.h"
#include "kov.h"

namespace {

// Runs the encoder over text; "" stands for a refusal.
std::string encode(const std::string &text)
{
    EXPECT_LT(text.size(), sizeof kov::name);
    std::memset(kov::qwire, 0xAA, sizeof kov::qwire);
    std::memcpy(kov::name, text.c_str(), text.size() + 1);
    unsigned long n = kov::encode_qname();
    EXPECT_LE(n, 255u);
    return std::string(reinterpret_cast<char *>(kov::qwire), n);
}

const std::string l63(63, 'x');
const std::string l61(61, 'y');
// 253 characters in labels of at most 63: the longest name that fits.
const std::string n253 = l63 + "." + l63 + "." + l63 + "." + l61;

struct Case {
    const char *what;
    std::string text;
    std::string expect; // "" when the name is refused
};

CASE_PRINTER(Case)

const Case cases[] = {
    {"two labels", "host.example", wire({"host", "example"})},
    {"trailing dot", "host.example.", wire({"host", "example"})},
    {"empty name is the root", "", wire({})},
    {"dot alone is the root", ".", wire({})},
    {"one label", "a", wire({"a"})},
    {"63-byte label", l63, wire({l63})},
    {"63-byte label and dot", l63 + ".", wire({l63})},
    {"63-byte label then b", l63 + ".b", wire({l63, "b"})},
    {"253 characters", n253, wire({l63, l63, l63, l61})},
    {"253 characters and dot", n253 + ".", wire({l63, l63, l63, l61})},
    {"case kept", "HoSt.Example", wire({"HoSt", "Example"})},
    {"backslash is a byte", "a\\.b", wire({"a\\", "b"})},
    {"high bytes kept", "\xC3\xA9.\xFF", wire({"\xC3\xA9", "\xFF"})},
    {"64-byte label", std::string(64, 'x'), ""},
    {"64-byte label inside", "a." + std::string(64, 'x') + ".b", ""},
    {"leading dot", ".a", ""},
    {"two dots", "a..b", ""},
    {"two trailing dots", "a..", ""},
    {"dots alone", "..", ""},
    {"254 characters", n253 + "z", ""},
    {"255 characters", n253 + "zz", ""},
    {"254 characters, last a dot-ended label", n253 + "z.", ""},
    {"255 one-byte labels", [] {
         std::string s = "a";
         while (s.size() < 255) s += ".a";
         return s;
     }(), ""},
};

class Encode : public testing::TestWithParam<Case> {};

TEST_P(Encode, Bytes)
{
    const Case &c = GetParam();
    EXPECT_EQ(encode(c.text), c.expect) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, Encode, testing::ValuesIn(cases),
                         CASE_NAMES);

TEST(Encode, NeverWritesPastTheEncoding)
{
    // A refusal may leave partial labels in qwire, but never past byte 255.
    std::memset(kov::qwire, 0xAA, sizeof kov::qwire);
    std::string s = n253 + "zz";
    std::memcpy(kov::name, s.c_str(), s.size() + 1);
    EXPECT_EQ(kov::encode_qname(), 0u);
    EXPECT_EQ(kov::qwire[255], 0xAA);
}

std::string query(const std::string &text)
{
    std::string q = encode(text);
    unsigned long n = kov::build_query(q.size());
    return std::string(reinterpret_cast<char *>(kov::pkt), n);
}


TEST(BuildQuery, HostExample)
{
    std::string q = query("host.example");
    ASSERT_EQ(q.size(), 30u);
    EXPECT_EQ(q, query_header + wire({"host", "example"}) + a_in);
    EXPECT_EQ(query("host.example."), q);
}

TEST(BuildQuery, Root)
{
    EXPECT_EQ(query(""), query_header + std::string(1, '\0') + a_in);
    EXPECT_EQ(query(".").size(), 17u);
}

TEST(BuildQuery, LongestName)
{
    std::string q = query(n253);
    ASSERT_EQ(q.size(), 271u);
    EXPECT_EQ(q, query_header + wire({l63, l63, l63, l61}) + a_in);
}

} // namespace
