// encode_qname and build_query: the bytes that go on the wire, and the names
// that must never get there. (That nothing is written past qwire is the
// query fuzzer's to find, under ASan.)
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

// The encoding, and for a name that is taken the whole query around it.
class Encode : public testing::TestWithParam<Case> {};

TEST_P(Encode, Bytes)
{
    const Case &c = GetParam();
    std::string encoded = encode(c.text);
    EXPECT_EQ(encoded, c.expect) << c.what;
    if (c.expect.empty())
        return;
    unsigned long n = kov::build_query(encoded.size());
    EXPECT_EQ(std::string(reinterpret_cast<char *>(kov::pkt), n), query_header + c.expect + a_in)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, Encode, testing::ValuesIn(cases),
                         CASE_NAMES);

} // namespace
