// Running the built tool, and a scripted name server for it to talk to.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>
#include <functional>

#include <string>
#include <thread>
#include <vector>

struct Outcome {
    std::string out, err;
    int status = -1; // exit status, or -1 when it did not exit normally
    double seconds = 0;    // from fork to exit
    double started_at = 0; // steady-clock seconds at fork
};

// A socket address for ip (IPv4, or IPv6 when it holds a ":") and port.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t len = 0;
    int family() const { return storage.ss_family; }
    const sockaddr *sa() const { return reinterpret_cast<const sockaddr *>(&storage); }
};
SocketAddress socket_address(const std::string &ip, int port);

// How a run is started.
struct Launch {
    bool no_argv = false;      // an empty argument vector (argc 0)
    bool close_stdin = false;  // fd 0 closed
    bool close_stdout = false; // fd 1 closed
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

// The tool under test: this build's kov, or, when the environment names
// one in KOV_ARM64, that arm64 binary under qemu-aarch64-static. The same
// tests run against both.
bool emulated();
// The command that runs the tool with args after its own name: the binary,
// or the emulator and the binary, with argv[0] "kov" for the tool.
std::vector<std::string> kov_command(const std::vector<std::string> &args);

// Runs the tool with args after its own name.
Outcome run_kov(const std::vector<std::string> &args, const Launch &how = {});
// Runs any command, its first word found on PATH.
Outcome run_command(const std::vector<std::string> &cmd, const Launch &how = {});

// The system calls the tool makes for args, by name, in order, from the
// first after execve to the exit: strace's view of a native binary, the
// emulator's own -strace of an emulated one. The run's outcome in *r.
std::vector<std::string> system_calls(const std::vector<std::string> &args,
                                      Outcome *r = nullptr);
// strace's lines for the calls in filter (as "trace=%network") that the
// tool makes on the host, as its emulator's calls where it is emulated.
std::vector<std::string> host_calls(const std::vector<std::string> &args,
                                    const std::string &filter, Outcome *r = nullptr);

std::string usage_text();
std::string version_text();

// One datagram that the fake server sends once the query is in: from the
// server socket itself (from_ip empty) or from another address and port.
struct Send {
    std::string bytes;
    std::string from_ip;
    int from_port = 53;
    int repeat = 1;  // sent this many times,
    int gap_us = 0;  // this far apart,
    int delay_ms = 0; // the first after this long
};

// A name server on ip (IPv4, or IPv6 such as "::1"), port 53, that takes one query and answers it with
// the scripted datagrams, in order, or with nothing.
class FakeServer {
public:
    explicit FakeServer(const char *ip = "127.0.0.53");
    ~FakeServer();
    void answer(std::vector<Send> sends);
    // Waits for the scripted answer to finish, or gives up once the tool
    // has gone; true when a query came.
    bool finish();
    std::string query;   // the query datagram received
    double answered_at = 0; // steady-clock seconds when the last send went out
    sockaddr_in from{};  // who sent it, when that was over IPv4
    // Whether a datagram is waiting unread (for runs without answer()).
    bool pending();

private:
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    bool got_ = false;
    std::thread worker_;
};

// A reply to the tool's query for host.example: its header with the given
// ANCOUNT and flags, the question, then the answer bytes.
std::string reply(unsigned ancount, const std::string &answers,
                  unsigned flags = 0x8180);
// One answer record whose owner name is the pointer C0 0C.
std::string rr(unsigned type, const std::string &rdata, unsigned cls = 1,
               const std::string &owner = std::string("\xC0\x0C", 2));
std::string a_rr(unsigned char a, unsigned char b, unsigned char c,
                 unsigned char d);
std::string be16(unsigned v);
