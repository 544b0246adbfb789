#include "support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

std::string drain(int fd)
{
    std::string s;
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return s;
        s.append(buf, static_cast<size_t>(n));
    }
}

// A UDP socket bound to ip (IPv4, or IPv6 when it holds a ":") and port.
int udp_socket(const std::string &ip, int port)
{
    SocketAddress a = socket_address(ip, port);
    int fd = socket(a.family(), SOCK_DGRAM, 0);
    if (fd < 0 || bind(fd, a.sa(), a.len) != 0)
        throw std::runtime_error("cannot bind udp " + ip + ":" +
                                 std::to_string(port) +
                                 " (run the tests through tests/run)");
    return fd;
}

// Ends a child that could not get as far as the program it was to start,
// saying why on its standard error.
[[noreturn]] void child_failed(const std::string &what)
{
    std::string line = what + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] ssize_t written = write(2, line.data(), line.size());
    // _exit, not exit: the child is a copy of the test process and must not run its exit handlers
    // or flush its copied stdio buffers. 127 is what a shell gives for a command it cannot find.
    _exit(127);
}

// Starts cmd (its first word found on PATH), with argv[0] replaced by
// argv0 where given, and collects what it writes and how it ends.
Outcome spawn(const std::vector<std::string> &cmd, const Launch &how,
              const char *argv0 = nullptr)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe");
    std::vector<char *> argv;
    for (const auto &a : cmd)
        argv.push_back(const_cast<char *>(a.c_str()));
    if (argv0)
        argv[0] = const_cast<char *>(argv0);
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        for (int sig : how.ignored)
            signal(sig, SIG_IGN);
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (how.close_stdin)
            close(0);
        if (how.close_stdout)
            close(1);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        if (!how.root.empty() && (chroot(how.root.c_str()) != 0 || chdir("/") != 0))
            child_failed("cannot enter " + how.root);
        char *empty[] = {nullptr};
        execvpe(cmd[0].c_str(), how.no_argv ? empty : argv.data(), empty);
        child_failed("cannot start " + cmd[0]);
    }
    close(out[1]);
    close(err[1]);
    std::atomic<bool> ended = false;
    std::thread meanwhile;
    if (how.meanwhile)
        meanwhile = std::thread(how.meanwhile, pid, std::cref(ended));
    Outcome r;
    r.started_at = std::chrono::duration<double>(t0.time_since_epoch()).count();
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    close(out[0]);
    close(err[0]);
    // Known to have exited, but not reaped until meanwhile is done with it.
    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ended = true;
    if (meanwhile.joinable())
        meanwhile.join();
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

std::string temp_file()
{
    // An array, because mkstemp writes the final name over the X's. The empty file stays behind
    // for the tracer to fill, and the caller unlinks it.
    char name[] = "/tmp/kov-trace-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp");
    close(fd);
    return name;
}

std::vector<std::string> read_lines(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    // A file that cannot be opened yields no lines rather than an error.
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// The full path of a program on PATH: the tool runs with an empty
// environment, so whatever starts it cannot look it up itself.
std::string on_path(const std::string &name)
{
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // For "/usr/bin:/bin" the first entry ends at 8 and the next begins at 9; that one ends at the
    // size, 13, which moves at to 14 and ends the loop.
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find(':', at);
        if (end == std::string::npos)
            end = path.size();
        std::string file = path.substr(at, end - at) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return file;
        at = end + 1;
    }
    throw std::runtime_error(name + " is not on PATH (tests/run installs it)");
}

} // namespace

SocketAddress socket_address(const std::string &ip, int port)
{
    SocketAddress a;
    if (ip.find(':') != std::string::npos) {
        auto *sin6 = reinterpret_cast<sockaddr_in6 *>(&a.storage);
        sin6->sin6_family = AF_INET6;
        sin6->sin6_port = htons(static_cast<uint16_t>(port));
        // For "fe80::a%3" zone is 7: the address is the first seven characters and the scope id is
        // 3. Without a "%" it is npos, so substr takes the whole text. A zone that does not begin
        // with a number makes stoul throw.
        size_t zone = ip.find('%'); // an interface index, for a link-local address
        if (inet_pton(AF_INET6, ip.substr(0, zone).c_str(), &sin6->sin6_addr) != 1)
            throw std::runtime_error("not an IPv6 address: " + ip);
        if (zone != std::string::npos)
            sin6->sin6_scope_id = static_cast<uint32_t>(std::stoul(ip.substr(zone + 1)));
        a.len = sizeof *sin6;
    } else {
        auto *sin = reinterpret_cast<sockaddr_in *>(&a.storage);
        sin->sin_family = AF_INET;
        sin->sin_port = htons(static_cast<uint16_t>(port));
        if (inet_pton(AF_INET, ip.c_str(), &sin->sin_addr) != 1)
            throw std::runtime_error("not an IPv4 address: " + ip);
        a.len = sizeof *sin;
    }
    return a;
}

const Target &target()
{
    static const Target t = [] {
        const char *named = std::getenv("KOV_TARGET");
        if (!named || !*named)
            return Target{KOV_BIN, "", "x86_64"};
        std::string text = named;
        size_t a = text.find('='), b = text.find('=', a + 1);
        if (b == std::string::npos || text.find('=', b + 1) != std::string::npos)
            throw std::runtime_error("KOV_TARGET is not binary=emulator=uname: " + text);
        return Target{text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1)};
    }();
    return t;
}

bool emulated()
{
    return !target().emulator.empty();
}

std::vector<std::string> kov_command(const std::vector<std::string> &args)
{
    std::vector<std::string> cmd;
    if (emulated())
        cmd = {on_path(target().emulator), "-0", "kov", target().binary};
    else
        cmd = {target().binary};
    cmd.insert(cmd.end(), args.begin(), args.end());
    return cmd;
}

Outcome run_kov(const std::vector<std::string> &args, const Launch &how)
{
    std::vector<std::string> cmd = kov_command(args);
    if (!emulated())
        return spawn(cmd, how, "kov");
    Launch emulator = how;
    if (how.no_argv) {
        // Linux starts a program given an empty vector with argc 1 and
        // argv[0] "" (since 5.18); -0 "" hands the emulated tool the same,
        // while the emulator itself gets its arguments.
        cmd[2] = "";
        cmd.resize(4);
        emulator.no_argv = false;
    }
    return spawn(cmd, emulator);
}

Outcome run_command(const std::vector<std::string> &cmd, const Launch &how)
{
    return spawn(cmd, how);
}

std::vector<std::string> system_calls(const std::vector<std::string> &args, Outcome *r)
{
    std::string log = temp_file();
    std::vector<std::string> cmd = kov_command(args);
    if (emulated())
        cmd.insert(cmd.begin() + 1, {"-strace", "-D", log});
    else
        cmd.insert(cmd.begin(), {"strace", "-f", "-qq", "-o", log});
    Outcome o = spawn(cmd, {});
    if (r)
        *r = o;
    std::vector<std::string> calls;
    for (std::string l : read_lines(log)) {
        l.erase(0, l.find_first_not_of("0123456789 ")); // the pid
        if (l.empty() || l.rfind("+++", 0) == 0 || l.rfind("---", 0) == 0)
            continue;
        calls.push_back(l.substr(0, l.find('(')));
    }
    unlink(log.c_str());
    // strace shows the execve that starts the tool; the emulator does not.
    if (!calls.empty() && calls.front() == "execve")
        calls.erase(calls.begin());
    return calls;
}

std::vector<std::string> host_calls(const std::vector<std::string> &args,
                                    const std::string &filter, Outcome *r)
{
    std::string log = temp_file();
    std::vector<std::string> cmd = kov_command(args);
    cmd.insert(cmd.begin(), {"strace", "-f", "-qq", "-e", filter, "-o", log});
    Outcome o = spawn(cmd, {});
    if (r)
        *r = o;
    std::vector<std::string> lines = read_lines(log);
    unlink(log.c_str());
    return lines;
}

std::string usage_text()
{
    return "usage: kov [+short] [A] name [@ns]\n";
}

std::string version_text()
{
    // It names the processor the tool was built for.
    return "drelk-kov 3.0 pure VEK " + target().uname +
           " Linux \xC2\xB7 A +short \xC2\xB7 NO children \xC2\xB7 QUIRN/BROFT/DRUMVOKE\n";
}

FakeServer::FakeServer(const char *ip)
{
    fd_ = udp_socket(ip, 53);
    if (pipe(stop_) != 0)
        throw std::runtime_error("pipe");
}

FakeServer::~FakeServer()
{
    finish();
    close(fd_);
    close(stop_[0]);
    close(stop_[1]);
}

void FakeServer::answer(std::vector<Send> sends)
{
    worker_ = std::thread([this, sends = std::move(sends)] {
        pollfd p[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (poll(p, 2, 15000) <= 0 || !(p[0].revents & POLLIN))
            return;
        char buf[4096];
        sockaddr_storage peer{};
        socklen_t fl = sizeof peer;
        ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&peer), &fl);
        if (peer.ss_family == AF_INET)
            std::memcpy(&from, &peer, sizeof from);
        if (n < 0)
            return;
        query.assign(buf, static_cast<size_t>(n));
        got_ = true;
        for (const Send &s : sends) {
            pollfd stop = {stop_[0], POLLIN, 0};
            if (s.delay_ms > 0 && poll(&stop, 1, s.delay_ms) == 1)
                break; // the tool has gone
            int fd = s.from_ip.empty() ? fd_ : udp_socket(s.from_ip, s.from_port);
            for (int i = 0; i < s.repeat; i++) {
                // a datagram the script has but the tool never got would
                // let its test pass for nothing
                if (sendto(fd, s.bytes.data(), s.bytes.size(), 0,
                           reinterpret_cast<sockaddr *>(&peer), fl) < 0)
                    ADD_FAILURE() << "the scripted server could not send a datagram"
                                  << (s.from_ip.empty() ? "" : " from " + s.from_ip) << ": "
                                  << std::strerror(errno);
                if (s.gap_us > 0) {
                    pollfd stop = {stop_[0], POLLIN, 0};
                    if (poll(&stop, 1, 0) == 1)
                        break; // the tool has gone
                    usleep(static_cast<useconds_t>(s.gap_us));
                }
            }
            if (fd != fd_)
                close(fd);
        }
        answered_at = std::chrono::duration<double>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    });
}

bool FakeServer::finish()
{
    // After the first call the worker is no longer joinable, so a later one, such as the
    // destructor's, goes straight to the result.
    if (worker_.joinable()) {
        if (write(stop_[1], "x", 1) != 1)
            throw std::runtime_error("stop");
        worker_.join();
    }
    // got_ is read after the join. Where no worker took the query, it still lies in the socket and
    // pending finds it.
    return got_ || pending();
}

bool FakeServer::pending()
{
    pollfd p = {fd_, POLLIN, 0};
    // A timeout of 0 makes this a look only: it returns at once and leaves the datagram queued.
    return poll(&p, 1, 0) == 1;
}

std::string be16(unsigned v)
{
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

std::string reply(unsigned ancount, const std::string &answers, unsigned flags)
{
    std::string q("\x04host\x07" "example\x00\x00\x01\x00\x01", 18);
    return "\x44\x33" + be16(flags) + be16(1) + be16(ancount) + be16(0) +
           be16(0) + q + answers;
}

std::string rr(unsigned type, const std::string &rdata, unsigned cls,
               const std::string &owner)
{
    return owner + be16(type) + be16(cls) + std::string("\x00\x00\x0E\x10", 4) +
           be16(static_cast<unsigned>(rdata.size())) + rdata;
}

std::string a_rr(unsigned char a, unsigned char b, unsigned char c,
                 unsigned char d)
{
    return rr(1, std::string{static_cast<char>(a), static_cast<char>(b),
                             static_cast<char>(c), static_cast<char>(d)});
}
