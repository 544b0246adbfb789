// The whole system-call trace of each kind of run: only the calls the tool
// needs, in order; no memory set-up, no files, no signals, no other process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "names.h"
#include "support.h"

namespace {

using Calls = std::vector<std::string>;

const Calls exit_only = {"exit"};
const Calls one_write = {"write", "exit"};
// The exchange, up to the close that ends it on every path.
const Calls exchange = {"socket", "setsockopt", "connect", "sendto", "recvfrom", "close"};

Calls then(Calls calls, const Calls &more)
{
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

struct Case {
    const char *what;
    std::vector<std::string> args;
    Calls calls;
};

CASE_PRINTER(Case)

const Case cases[] = {
    {"version", {"-v"}, one_write},
    {"usage", {"+short", "A"}, one_write},
    {"name refused", {"a..b", "@127.0.0.53"}, one_write},
    {"closed port", {"host.example", "@127.0.0.99"}, then(exchange, exit_only)},
};

class Trace : public testing::TestWithParam<Case> {};

TEST_P(Trace, Calls)
{
    const Case &c = GetParam();
    EXPECT_EQ(system_calls(c.args), c.calls) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Runs, Trace, testing::ValuesIn(cases), CASE_NAMES);

} // namespace
