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
                "--listen-address=127.0.0.2", "--listen-address=::1", "--port=53",
                "--user=root",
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
            if (run_kov({"one.kov.test", std::string("@") + server_ip}).status == 0 &&
                run_kov({"one.kov.test", "@::1"}).status == 0)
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
    const char *server = "@127.0.0.2";
};

CASE_PRINTER(Case)

const std::vector<std::string> three = {"192.0.2.11", "192.0.2.12", "192.0.2.13"};

const Case cases[] = {
    {"one address", {"one.kov.test"}, {"192.0.2.1"}, 0},
    {"three addresses", {"three.kov.test"}, three, 0},
    {"CNAME to them", {"alias.kov.test"}, three, 0},
    {"unknown name is NXDOMAIN", {"nope.kov.test"}, {}, 1},
    {"options, case and trailing dot", {"+short", "A", "ONE.Kov.Test."}, {"192.0.2.1"}, 0},
    {"over IPv6", {"one.kov.test"}, {"192.0.2.1"}, 0, "@::1"},
    {"over IPv6, in brackets", {"one.kov.test"}, {"192.0.2.1"}, 0, "@[::1]"},
    {"three addresses over IPv6", {"three.kov.test"}, three, 0, "@::1"},
    {"unknown name over IPv6", {"nope.kov.test"}, {}, 1, "@::1"},
};

class DnsmasqLookup : public Dnsmasq, public testing::WithParamInterface<Case> {};

TEST_P(DnsmasqLookup, Addresses)
{
    const Case &c = GetParam();
    auto args = c.args;
    args.push_back(c.server);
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
    Outcome r;
    std::vector<std::string> calls =
        system_calls({"one.kov.test", std::string("@") + server_ip}, &r);
    EXPECT_EQ(r.out, "192.0.2.1\n");
    std::vector<std::string> expect = {"socket", "connect", "sendto",
                                       "ppoll", "recvfrom", "close"};
    expect.insert(expect.end(), 8, "write");
    expect.push_back("exit");
    EXPECT_EQ(calls, expect);
}

// The container example's claim: the one static file is all that a lookup
// needs. A root that holds nothing but the binary (and, for the emulated
// build, the static emulator beside it), entered with chroot.
TEST_F(Dnsmasq, LookupFromAnEmptyRoot)
{
    char root[] = "/tmp/kov-root-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    std::vector<std::string> cmd = kov_command({"one.kov.test", std::string("@") + server_ip});
    std::vector<std::string> files; // what goes into the root, by path
    std::vector<std::string> in_root; // the command as seen from inside
    for (size_t i = 0; i < cmd.size(); i++) {
        std::string path = cmd[i];
        if (path[0] == '/') { // the binary, or the emulator and the binary
            std::string inside = path.substr(path.rfind('/'));
            files.push_back(inside);
            ASSERT_EQ(run_command({"cp", path, root + inside}).status, 0) << path;
            path = inside;
        }
        in_root.push_back(path);
    }
    Outcome ls = run_command({"ls", "-A", root});
    Outcome r = run_command(in_root, {.root = root});
    for (const auto &f : files)
        unlink((root + f).c_str());
    rmdir(root);
    std::vector<std::string> names;
    for (const auto &f : files)
        names.push_back(f.substr(1));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(lines(ls.out), names) << "the root held more than the tool";
    EXPECT_EQ(r.out, "192.0.2.1\n") << r.err;
    EXPECT_EQ(r.status, 0);
}

} // namespace
