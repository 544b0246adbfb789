// The reply walk in process, with the bytes past the received length still
// holding a valid reply: any read past the length would print more.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "dns.h"
#include "kov.h"
#include "names.h"

namespace {

// What fn writes to standard output.
template <class Fn> std::string stdout_of(Fn fn)
{
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    int saved = dup(1);
    dup2(p[1], 1);
    fn();
    dup2(saved, 1);
    close(saved);
    close(p[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<size_t>(n));
    close(p[0]);
    return out;
}

std::string walk(const std::string &bytes, long len)
{
    std::memset(kov::rpkt, 0, sizeof kov::rpkt);
    std::memcpy(kov::rpkt, bytes.data(), bytes.size());
    kov::hit = 0;
    return stdout_of([&] { kov::parse_answers(len); });
}

const std::string header = reply_header(3);
const std::string records[] = {
    std::string("\xC0\x0C\x00\x05\x00\x01\x00\x00\x00\x3C\x00\x06\x04real\xC0\x0C", 18),
    std::string("\x04host\x07" "example\x00\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x01\x02\x03\x04", 28),
    std::string("\x03www\xC0\x0C\x00\x01\x00\x01\x00\x00\x00\x3C\x00\x04\x05\x06\x07\x08", 20),
};
const char *addresses[] = {"", "1.2.3.4\n", "5.6.7.8\n"};

TEST(ParseAnswers, CutAtEveryLength)
{
    const std::string full = header + host_question + records[0] + records[1] + records[2];
    for (long cut = 0; cut <= static_cast<long>(full.size()); cut++) {
        std::string expect;
        long end = 30;
        for (int i = 0; i < 3; i++) {
            end += static_cast<long>(records[i].size());
            if (end <= cut)
                expect += addresses[i];
        }
        EXPECT_EQ(walk(full, cut), expect) << "cut at " << cut;
        EXPECT_EQ(kov::hit, expect.empty() ? 0 : 1) << "cut at " << cut;
    }
}

// Replies whose walk must stop where a name runs past the received bytes,
// with nothing printed. Each is laid out so that a walk that went on from
// the wrong offset instead would read an A record out of the header and the
// name's own bytes, and print it. (kov takes only ANCOUNT from the header:
// the other counts are what the layout needs.)
struct Overrun {
    const char *what;
    std::string bytes;
};

CASE_PRINTER(Overrun)

const std::string id_flags = query_header.substr(0, 2) + be16(0x8180);

const Overrun overruns[] = {
    // Read from offset 5 (a name taken to end at offset 1, then QTYPE and
    // QCLASS): an empty name in QDCOUNT's low byte, type A from ANCOUNT,
    // the length 4 and the address in the label.
    {"a question name cut inside its pointer",
     id_flags + be16(0) + be16(1) + be16(0) + be16(0) +
         std::string("\x06" "x\x00\x04\x0A\x0B\x0C" "\xC0", 8)},
    // Read from offset 4 (offset 0 taken for the name's end): an empty name
    // in QDCOUNT's high byte, type A across QDCOUNT and ANCOUNT, the length
    // 4 and the address in the label.
    {"a question label past the end",
     id_flags + be16(0) + be16(0x100) + be16(0) + be16(0) +
         std::string("\x3F\x00\x04\x0A\x0B\x0C\x0D", 7)},
    // Read from offset 0 (offset 0 taken for the name's end): a record of
    // the ID's type and NSCOUNT's length, 4, then the second answer,
    // hidden in the question's label.
    {"an answer label past the end",
     id_flags + be16(1) + be16(2) + be16(4) + be16(0) + "\x10x" +
         rr(1, "\x0A\x0B\x0C\x0D", 1, std::string(1, '\0')) + std::string(1, '\0') +
         a_in + "\x05"},
};

class Overruns : public testing::TestWithParam<Overrun> {};

TEST_P(Overruns, PrintNothing)
{
    const Overrun &c = GetParam();
    EXPECT_EQ(walk(c.bytes, static_cast<long>(c.bytes.size())), "") << c.what;
    EXPECT_EQ(kov::hit, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(ParseAnswers, Overruns, testing::ValuesIn(overruns), CASE_NAMES);

TEST(ParseAnswers, HitSetWhateverTheWritesReturn)
{
    const std::string full = header + host_question + records[1];
    std::memcpy(kov::rpkt, full.data(), full.size());
    kov::hit = 0;
    int saved = dup(1);
    close(1); // every write fails
    kov::parse_answers(static_cast<long>(full.size()));
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(kov::hit, 1);
}

TEST(Puint8, EveryByte)
{
    for (unsigned v = 0; v < 256; v++)
        EXPECT_EQ(stdout_of([&] { kov::puint8(static_cast<unsigned char>(v)); }),
                  std::to_string(v));
}

} // namespace
