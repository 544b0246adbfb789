// DNS bytes the tests expect on the wire.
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

// The query's header (ID 0x4433, RD, one question) and its QTYPE A, QCLASS IN.
inline const std::string query_header("\x44\x33\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
inline const std::string a_in("\x00\x01\x00\x01", 4);
