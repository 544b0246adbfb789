#include "support.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

int udp_socket(const std::string &ip, int port)
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip.c_str(), &sin.sin_addr);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) != 0)
        throw std::runtime_error("cannot bind udp " + ip + ":" +
                                 std::to_string(port) +
                                 " (run the tests through tests/run)");
    return fd;
}

} // namespace

Outcome run_kov(const std::vector<std::string> &args, bool no_argv,
            bool close_stdout)
{
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        throw std::runtime_error("pipe");
    std::vector<char *> argv;
    if (!no_argv) {
        argv.push_back(const_cast<char *>("kov"));
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (close_stdout)
            close(1);
        for (int fd : {out[0], out[1], err[0], err[1]})
            close(fd);
        char *envp[] = {nullptr};
        execve(KOV_BIN, argv.data(), envp);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Outcome r;
    r.started_at = std::chrono::duration<double>(t0.time_since_epoch()).count();
    r.out = drain(out[0]);
    r.err = drain(err[0]);
    close(out[0]);
    close(err[0]);
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
    return r;
}

std::string usage_text()
{
    return "usage: kov [+short] [A] name [@ns]\n";
}

std::string version_text()
{
    return "drelk-kov 3.0 pure VEK x86_64 Linux \xC2\xB7 A +short \xC2\xB7 "
           "NO children \xC2\xB7 QUIRN/BROFT/DRUMVOKE\n";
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
        socklen_t fl = sizeof from;
        ssize_t n = recvfrom(fd_, buf, sizeof buf, 0,
                             reinterpret_cast<sockaddr *>(&from), &fl);
        if (n < 0)
            return;
        query.assign(buf, static_cast<size_t>(n));
        got_ = true;
        for (const Send &s : sends) {
            int fd = s.from_ip.empty() ? fd_ : udp_socket(s.from_ip, s.from_port);
            for (int i = 0; i < s.repeat; i++) {
                sendto(fd, s.bytes.data(), s.bytes.size(), 0,
                       reinterpret_cast<sockaddr *>(&from), sizeof from);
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
    if (worker_.joinable()) {
        if (write(stop_[1], "x", 1) != 1)
            throw std::runtime_error("stop");
        worker_.join();
    }
    return got_ || pending();
}

bool FakeServer::pending()
{
    pollfd p = {fd_, POLLIN, 0};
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
