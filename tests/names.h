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

#include <ostream>

// Prints a case in the test listing as its description, not as a hex dump
// of its bytes; put beside the case struct, in its namespace.
#define CASE_PRINTER(Case)                                                    \
    [[maybe_unused]] void PrintTo(const Case &c, std::ostream *os)            \
    {                                                                         \
        *os << c.what;                                                        \
    }
