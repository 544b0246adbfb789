// DNS bytes the tests expect on the wire and the replies they script.
#pragma once

#include <string>
#include <vector>

// Labels as DNS writes them, ended by the root byte.
inline std::string wire(const std::vector<std::string> &labels)
{
    std::string out;
    for (const auto &l : labels)
        out += static_cast<char>(l.size()) + l;
    return out + '\0';
}

inline std::string be16(unsigned v)
{
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

// The query's header (ID 0x4433, RD, one question) and its QTYPE A, QCLASS IN.
inline const std::string query_header("\x44\x33\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
inline const std::string a_in("\x00\x01\x00\x01", 4);

// The question of the tool's query for host.example, as a reply echoes it.
inline const std::string host_question = wire({"host", "example"}) + a_in;

// A reply's header: the query's ID, the flags (a plain answer: QR, RD, RA),
// one question, ANCOUNT answers, no other records.
inline std::string reply_header(unsigned ancount, unsigned flags = 0x8180)
{
    return query_header.substr(0, 2) + be16(flags) + be16(1) + be16(ancount) + be16(0) +
           be16(0);
}

// A reply to the tool's query for host.example: its header with the given
// ANCOUNT and flags, the question, then the answer bytes.
inline std::string reply(unsigned ancount, const std::string &answers, unsigned flags = 0x8180)
{
    return reply_header(ancount, flags) + host_question + answers;
}

// One answer record, TTL 3600, whose owner name is the pointer C0 0C unless
// given.
inline std::string rr(unsigned type, const std::string &rdata, unsigned cls = 1,
                      const std::string &owner = std::string("\xC0\x0C", 2))
{
    return owner + be16(type) + be16(cls) + std::string("\x00\x00\x0E\x10", 4) +
           be16(static_cast<unsigned>(rdata.size())) + rdata;
}

inline std::string a_rr(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    return rr(1, std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                             static_cast<char>(d)});
}
