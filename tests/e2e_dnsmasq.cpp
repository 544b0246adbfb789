// The built tool against a real name server: dnsmasq, started here on its
// own loopback address with local records only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "names.h"
#include "support.h"

namespace {

const char server_ip[] = "127.0.0.2";

class Dnsmasq : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pid_ = fork();
        if (pid_ == 0) {
            const char *argv[] = {
                "dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null",
                "--no-resolv", "--no-hosts", "--no-poll", "--bind-interfaces",
                "--listen-address=127.0.0.2", "--port=53", "--user=root",
                "--group=", // keep our own group: a user namespace cannot set one
                "--pid-file=", "--local=/kov.test/",
                "--host-record=one.kov.test,192.0.2.1",
                "--host-record=three.kov.test,192.0.2.11",
                "--host-record=three.kov.test,192.0.2.12",
                "--host-record=three.kov.test,192.0.2.13",
                "--cname=alias.kov.test,three.kov.test", nullptr};
            freopen("/dev/null", "w", stderr);
            execvp("dnsmasq", const_cast<char **>(argv));
            execv("/usr/sbin/dnsmasq", const_cast<char **>(argv));
            _exit(127);
        }
        // ready once it answers
        for (int i = 0; i < 100; i++) {
            if (run_kov({"one.kov.test", std::string("@") + server_ip}).status == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static void TearDownTestSuite()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    static pid_t pid_;
};

pid_t Dnsmasq::pid_ = -1;

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    std::sort(out.begin(), out.end());
    return out;
}

struct Case {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::string> addresses; // sorted: dnsmasq rotates them
    int status;
};

const std::vector<std::string> three = {"192.0.2.11", "192.0.2.12", "192.0.2.13"};

const Case cases[] = {
    {"one address", {"one.kov.test"}, {"192.0.2.1"}, 0},
    {"three addresses", {"three.kov.test"}, three, 0},
    {"CNAME to them", {"alias.kov.test"}, three, 0},
    {"unknown name is NXDOMAIN", {"nope.kov.test"}, {}, 1},
    {"options, case and trailing dot", {"+short", "A", "ONE.Kov.Test."}, {"192.0.2.1"}, 0},
};

class DnsmasqLookup : public Dnsmasq, public testing::WithParamInterface<Case> {};

TEST_P(DnsmasqLookup, Addresses)
{
    const Case &c = GetParam();
    auto args = c.args;
    args.push_back(std::string("@") + server_ip);
    Outcome r = run_kov(args);
    EXPECT_EQ(lines(r.out), c.addresses) << c.what;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Real, DnsmasqLookup, testing::ValuesIn(cases), CASE_NAMES);

TEST_F(Dnsmasq, ThousandLookupsInARow)
{
    int right = 0;
    for (int i = 0; i < 1000; i++) {
        Outcome r = run_kov({"one.kov.test", std::string("@") + server_ip});
        right += r.out == "192.0.2.1\n" && r.status == 0;
    }
    EXPECT_EQ(right, 1000);
}

// The whole system-call trace of a lookup: the exchange, eight writes for
// the one address, the exit; nothing else.
TEST_F(Dnsmasq, SystemCallTrace)
{
    char trace[] = "/tmp/kov-trace-XXXXXX";
    int fd = mkstemp(trace);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string cmd = std::string("strace -f -qq -o ") + trace + " " KOV_BIN
                      " one.kov.test @" + server_ip + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> calls;
    FILE *f = std::fopen(trace, "r");
    ASSERT_NE(f, nullptr);
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string l(line);
        if (l.rfind("+++", 0) == 0)
            continue;
        l = l.substr(l.find_first_not_of("0123456789 ")); // the pid
        calls.push_back(l.substr(0, l.find('(')));
    }
    std::fclose(f);
    unlink(trace);
    std::vector<std::string> expect = {"execve", "socket", "setsockopt", "connect",
                                       "sendto", "recvfrom", "close"};
    expect.insert(expect.end(), 8, "write");
    expect.push_back("exit");
    EXPECT_EQ(calls, expect);
}

} // namespace
