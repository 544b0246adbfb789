// One datagram to the server's port 53, one datagram back.
#include "kov.h"
#include "sys.h"

namespace kov {

// The same on every Linux processor; SOCK_DGRAM is the processor's own.
enum : long { msg_dontwait = 0x40, clock_monotonic = 1 };
enum : short { pollin = 1 };
enum : long { nanoseconds = 1000000000 }; // in a second

// The whole wait for the reply: long enough for a resolver that has to ask
// upstream, short enough that a script is not held up for long. Datagrams
// from other senders never reach a connected socket, so they do not reset
// it.
enum : long { wait_seconds = 5 };

// The IPv4 server's socket address, made from ns_ip: sin_family, sin_port
// 53 in network order, the address, zeros.
static void make_ipv4_address()
{
    put_family(sa, af_inet);
    sa[3] = 53;
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        sa[4 + i] = ns_ip[i];
}

// A wait that the kernel restarts by itself (a stop and continue, a signal
// that a tracer sees) never comes back here. One that comes back with
// -eintr, as an emulator's may, and that may not have counted wait_left
// down, is bounded by the clock: the first such return fixes the end at
// now plus what is left, and each later one waits only until then. So the
// clock is read only on that path, and under any signals the wait ends at
// most 5 s after the first. A clock that cannot be read ends the wait. True
// when a datagram is there.
static bool wait_for_reply(long fd)
{
    // A struct pollfd, whose fields only the kernel reads and writes.
    // cppcheck-suppress unusedStructMember
    struct { int fd; short events, revents; } poll_fd = {static_cast<int>(fd), pollin, 0};
    // What is left of the wait, a struct timespec that ppoll counts down in
    // place: a signal that breaks the wait off (a stop and continue, one
    // that a tracer sees) restarts it with only what is left, and time spent
    // stopped is not counted. Its fields are of the processor layer's type,
    // time_field, as the kernel lays them out.
    time_field wait_left[2] = {wait_seconds, 0};
    // CLOCK_MONOTONIC, seconds and nanoseconds; end[0] is 0 until a signal
    // came, and never after: the end is at least 5 s after the boot.
    time_field end[2] = {0, 0};
    long ready;
    while ((ready = sys_ppoll(&poll_fd, 1, wait_left)) == -eintr) {
        time_field now[2];
        if (sys_clock_gettime(clock_monotonic, now) < 0)
            return false;
        if (end[0] == 0) {
            end[0] = now[0] + wait_left[0];
            end[1] = now[1] + wait_left[1];
            if (end[1] >= nanoseconds) {
                end[1] -= nanoseconds;
                end[0]++;
            }
        }
        // from now to the end, the nanoseconds borrowing a second
        wait_left[0] = end[0] - now[0];
        wait_left[1] = end[1] - now[1];
        if (wait_left[1] < 0) {
            wait_left[1] += nanoseconds;
            wait_left[0]--;
        }
        if (wait_left[0] < 0)
            return false; // the end has passed
    }
    return ready > 0;
}

// connect() ties the socket to the server: the kernel drops datagrams from
// any other address or port, and a closed port fails the receive at once.
// Every failure, an empty datagram included, is a received length of 0.
long do_udp(unsigned long query_len)
{
    // sa6 as the argument scan left it, or else sa
    const unsigned char *addr = sa6;
    long addr_len = sizeof sa6;
    if (family_of(sa6) != af_inet6) {
        make_ipv4_address();
        addr = sa;
        addr_len = sizeof sa;
    }
    long fd = sys_socket(family_of(addr), sock_dgram, 0);
    if (fd < 0)
        return 0;
    long len = 0;
    // The receive does not block: ppoll has said a datagram is there, and
    // should it have been dropped since (a bad checksum), the wait must not
    // go on past its bound.
    if (sys_connect(fd, addr, addr_len) >= 0 &&
        sys_sendto(fd, pkt, static_cast<long>(query_len), 0, addr, addr_len) >= 0 &&
        wait_for_reply(fd))
        len = sys_recvfrom(fd, rpkt, sizeof rpkt, msg_dontwait);
    sys1(nr_close, fd);
    return len > 0 ? len : 0;
}

} // namespace kov
