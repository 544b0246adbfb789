// Readable names for table-driven tests: the case's description with
// everything but letters and figures turned into "_".
#pragma once

#include <cctype>
#include <string>

inline std::string case_name(const char *what)
{
    std::string s(what);
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return s;
}

#define CASE_NAMES [](const auto &info) { return case_name(info.param.what); }

// The longest name that goes on the wire: labels of 63, 63, 63 and 61
// bytes, 253 characters in all.
inline const std::string l63(63, 'x'), l61(61, 'y');
inline const std::string n253 = l63 + "." + l63 + "." + l63 + "." + l61;

#include <ostream>

// Prints a case in the test listing as its description, not as a hex dump
// of its bytes; put beside the case struct, in its namespace.
#define CASE_PRINTER(Case)                                                    \
    [[maybe_unused]] void PrintTo(const Case &c, std::ostream *os)            \
    {                                                                         \
        *os << c.what;                                                        \
    }
