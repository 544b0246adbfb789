// The built tool against a real name server: dnsmasq, started here on its
// own loopback address with local records only.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "names.h"
#include "support.h"

namespace {

const char server_ip[] = "127.0.0.2";

// One dnsmasq for the tests of a run (each test, as ctest runs them). A
// test fails, saying why, when it did not start or does not answer.
class Dnsmasq : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        log_ = "/tmp/kov-dnsmasq-" + std::to_string(getpid()) + ".log";
        pid_ = fork();
        if (pid_ == 0) {
            const char *argv[] = {"dnsmasq", "--conf-file=" KOV_DNSMASQ_CONF,
                                  "--listen-address=127.0.0.2", "--listen-address=::1",
                                  nullptr};
            prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with the tests, however they end
            if (!freopen(log_.c_str(), "w", stderr))
                _exit(126);
            execvp("dnsmasq", const_cast<char **>(argv));
            execv("/usr/sbin/dnsmasq", const_cast<char **>(argv));
            _exit(127);
        }
        // ready once it answers over both families
        double start = now_s();
        while (now_s() - start < ready_within_s) {
            if (run_kov({"one.kov.test", std::string("@") + server_ip}).status == 0 &&
                run_kov({"one.kov.test", "@::1"}).status == 0)
                return;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                not_up_ = "dnsmasq ended with status " + std::to_string(WEXITSTATUS(status)) +
                          (WEXITSTATUS(status) == 127 ? " (not installed?)" : "") +
                          " before it answered: " + said();
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        not_up_ = "dnsmasq does not answer one.kov.test on " + std::string(server_ip) +
                  " and ::1 after " + std::to_string(ready_within_s) + " s: " + said();
    }

    // What dnsmasq wrote to its standard error.
    static std::string said()
    {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    static void TearDownTestSuite()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unlink(log_.c_str());
    }

    void SetUp() override { ASSERT_EQ(not_up_, "") << "the real server is not up"; }

    static constexpr int ready_within_s = 10;
    static pid_t pid_;
    static std::string not_up_, log_;
};

std::string Dnsmasq::not_up_, Dnsmasq::log_;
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

// Stops at the first lookup that goes wrong, and shows it.
TEST_F(Dnsmasq, ThousandLookupsInARow)
{
    for (int i = 0; i < 1000; i++) {
        Outcome r = run_kov({"one.kov.test", std::string("@") + server_ip});
        if (r.out != "192.0.2.1\n" || r.err != "" || r.status != 0) {
            ADD_FAILURE() << "lookup " << i + 1 << " of 1000 printed \"" << r.out
                          << "\", wrote \"" << r.err << "\" to standard error and ended with "
                          << (r.signal ? std::string("signal ") + strsignal(r.signal)
                                       : "status " + std::to_string(r.status));
            return;
        }
    }
}

// The whole system-call trace of a lookup against a real server.
TEST_F(Dnsmasq, SystemCallTrace)
{
    Outcome r;
    std::vector<std::string> calls =
        system_calls({"one.kov.test", std::string("@") + server_ip}, &r);
    EXPECT_EQ(r.out, "192.0.2.1\n");
    EXPECT_TRUE(calls_match(calls, lookup_calls));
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
    Outcome r = run_command(in_root, {.starts_kov = true, .root = root});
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
