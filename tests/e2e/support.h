// Running the built tool, and a scripted name server for it to talk to.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dns.h"

struct Outcome {
    std::string out, err;
    int status = -1; // exit status, or -1 when it did not exit normally
    int signal = 0;  // the signal that ended it, or 0
    double seconds = 0;    // from fork to exit
    double started_at = 0; // steady-clock seconds at fork
    double ended_at = 0;   // steady-clock seconds at its exit
};

// Steady-clock seconds now, the clock of started_at and ended_at.
double now_s();

// A socket address for ip (IPv4, or IPv6 when it holds a ":", with the
// interface index after a "%" for a link-local one) and port.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t len = 0;
    int family() const { return storage.ss_family; }
    const sockaddr *sa() const { return reinterpret_cast<const sockaddr *>(&storage); }
};
SocketAddress socket_address(const std::string &ip, int port);

// Where a run's standard output goes.
enum class Stdout {
    captured,    // a pipe the test reads, into Outcome::out
    closed,      // fd 1 closed
    broken_pipe, // a pipe whose reading end is already closed
    full,        // /dev/full, where every write fails with ENOSPC
};

// How a run is started.
struct Launch {
    bool no_argv = false;      // an empty argument vector (argc 0)
    bool close_stdin = false;  // fd 0 closed
    Stdout stdout_to = Stdout::captured;
    unsigned nofile = 0;       // RLIMIT_NOFILE, when not 0
    // The command starts the tool (perhaps under strace): it runs under a
    // bound on its processes (bound.h), so that a tool that forks without
    // end fails its test and no more; and with KOV_START_DELAY_MS=n in the
    // tests' environment its start waits n ms, as on a machine loaded by
    // emulators. run_kov sets it.
    bool starts_kov = false;
    std::string root;          // entered with chroot(2) before the start
    // Signals the run inherits as ignored (as under nohup, or for a
    // background job of a non-interactive shell).
    std::vector<int> ignored;
    // Called on a thread of its own while the run goes on, with the pid of
    // the process started (in a process group of its own, so that -pid
    // reaches whatever it starts too) and a flag that is set once it has
    // exited. Until the flag is set the pid cannot be reused.
    std::function<void(pid_t, const std::atomic<bool> &ended)> meanwhile;
};

// The tool under test: this build's kov, or the build that the environment
// names in KOV_TARGET as "binary=emulator=uname" (the emulator empty where
// this machine runs it directly). The same tests run against each.
struct Target {
    std::string binary;
    std::string emulator; // on PATH, as qemu-arm-static; empty to run it as is
    std::string cpu;      // the emulator's CPU model; empty for its default
    std::string uname;    // the processor its version text names
};
const Target &target();
bool emulated();
// The command that runs the tool with args after its own name: the binary,
// or the emulator and the binary, with argv[0] "kov" for the tool.
std::vector<std::string> kov_command(const std::vector<std::string> &args);

// Every run is killed with its process group, and fails the test that made
// it, once it has run this long: a hung tool ends its test in seconds.
double run_limit_s();

// The command that runs the tool with args under strace, which makes the
// faults in injects (each one strace's -e inject=; none for a tracer alone).
std::vector<std::string> under_strace(const std::vector<std::string> &injects,
                                      const std::vector<std::string> &args);

// Runs the tool with args after its own name.
Outcome run_kov(const std::vector<std::string> &args, const Launch &how = {});
// Runs any command, its first word found on PATH.
Outcome run_command(const std::vector<std::string> &cmd, const Launch &how = {});

// The system calls the tool makes for args, by name, in order, from the
// first after execve to the exit: strace's view of a native binary, the
// emulator's own -strace of an emulated one. The run's outcome in *r;
// how it is started, as run_kov's.
std::vector<std::string> system_calls(const std::vector<std::string> &args,
                                      Outcome *r = nullptr, const Launch &how = {});
// strace's lines for the calls in filter (as "trace=%network") that the
// tool makes on the host, as its emulator's calls where it is emulated.
std::vector<std::string> host_calls(const std::vector<std::string> &args,
                                    const std::string &filter, Outcome *r = nullptr);

// The calls of a run that strace or the emulator shows, against the calls
// expected, where "write+" stands for one or more writes.
testing::AssertionResult calls_match(const std::vector<std::string> &calls,
                                     const std::vector<std::string> &expected);
// The exchange, one datagram out and one back, up to the close that ends it.
inline const std::vector<std::string> exchange_calls = {"socket", "connect", "sendto",
                                                        "ppoll",  "recvfrom", "close"};
// The whole trace of a lookup that prints what it found: the exchange, one
// or more writes, the exit, nothing else.
inline const std::vector<std::string> lookup_calls = [] {
    std::vector<std::string> calls = exchange_calls;
    calls.insert(calls.end(), {"write+", "exit"});
    return calls;
}();

std::string usage_text();
std::string version_text();

// One datagram that the fake server sends once the query is in: from the
// server socket itself (from_ip empty) or from another address and port.
struct Send {
    std::string bytes;
    std::string from_ip;
    int from_port = 53;
    int gap_us = 0;  // this long before the next,
    int delay_ms = 0; // the first after this long
};

// A name server on ip (IPv4, or IPv6 such as "::1" or "fe80::a%3"), port
// 53, that takes one query and answers it with the scripted datagrams, in
// order, or with nothing. A datagram that cannot be sent fails the test.
// Datagrams from the same other address and port go out through one socket,
// so that scripted senders can take turns.
class FakeServer {
public:
    explicit FakeServer(const char *ip = "127.0.0.53");
    ~FakeServer();
    void answer(std::vector<Send> sends);
    // Waits for the scripted answer to finish, or gives up once the tool
    // has gone; true when a query came.
    bool finish();
    // Waits until the query has come (true), or the run has ended or the
    // run limit passed without one (false). For a test that times what the
    // tool does from the moment it asked, not from its start.
    bool await_query(const std::atomic<bool> &ended);
    std::string query;   // the query datagram received
    std::atomic<double> query_at = 0; // steady-clock seconds when it came
    double answered_at = 0; // steady-clock seconds when the last send went out
    // Whether a datagram is waiting unread (for runs without answer()).
    bool pending();

private:
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    int arrived_ = -1; // an eventfd, readable once the query is in
    bool got_ = false;
    std::thread worker_;
};
