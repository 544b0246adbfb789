// One datagram to the server's port 53, one datagram back.
#include "kov.h"
#include "sys.h"

namespace kov {

enum : long {
    sock_dgram = 2,
    msg_dontwait = 0x40,    // the same on every Linux processor
    clock_monotonic = 1,
    nanoseconds = 1000000000, // in a second
};
enum : short { pollin = 1 };

// The whole wait for the reply: long enough for a resolver that has to ask
// upstream, short enough that a script is not held up for long. Datagrams
// from other senders never reach a connected socket, so they do not reset
// it.
enum : long { wait_seconds = 5 };

// What is left of the wait, a struct timespec that ppoll counts down in
// place: a signal that breaks the wait off (a stop and continue, one that a
// tracer sees) restarts it with only what is left, and time spent stopped is
// not counted. Set when the wait begins: a buffer with a value at start
// would cost the file a page of its own.
static long wait_left[2];

// The server's socket address: sa6 as the argument scan left it, or sa
// made from ns_ip: sin_family in host order, sin_port 53 in network order,
// the address, zeros.
static const unsigned char *server_address()
{
    if (sa6[0] == af_inet6)
        return sa6;
    sa[0] = af_inet;
    sa[3] = 53;
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        sa[4 + i] = ns_ip[i];
    return sa;
}


// A wait that the kernel restarts by itself (a stop and continue, a signal
// that a tracer sees) never comes back here. One that comes back with
// -eintr, as an emulator's may, and that may not have counted wait_left
// down, is bounded by the clock: the first such return fixes the end at the
// whole second before now plus what is left, and each later one waits only
// until then. So the clock is read only on that path, and under any signals
// the wait ends at most 5 s after the first. True when a datagram is there.
static bool wait_for_reply(long fd)
{
    struct {
        int fd;
        short events, revents;
    } poll_fd = {static_cast<int>(fd), pollin, 0};
    wait_left[0] = wait_seconds;
    long end = 0; // CLOCK_MONOTONIC seconds; 0 until a signal came
    long ready;
    while ((ready = sys5(nr_ppoll, reinterpret_cast<long>(&poll_fd), 1,
                         reinterpret_cast<long>(wait_left), 0, 0)) == -eintr) {
        long now[2];
        sys3(nr_clock_gettime, clock_monotonic, reinterpret_cast<long>(now), 0);
        if (end == 0)
            end = now[0] + wait_left[0];
        // from now to the whole second end: both parts in range
        wait_left[0] = end - 1 - now[0];
        wait_left[1] = nanoseconds - 1 - now[1];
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
    const unsigned char *addr = server_address();
    long addr_len = addr == sa6 ? sizeof sa6 : sizeof sa;
    long fd = sys3(nr_socket, addr[0], sock_dgram, 0); // the address's family
    if (fd < 0)
        return 0;
    long len = 0;
    // The receive does not block: ppoll has said a datagram is there, and
    // should it have been dropped since (a bad checksum), the wait must not
    // go on past its bound.
    if (sys3(nr_connect, fd, reinterpret_cast<long>(addr), addr_len) >= 0 &&
        sys6(nr_sendto, fd, reinterpret_cast<long>(pkt),
             static_cast<long>(query_len), 0, reinterpret_cast<long>(addr),
             addr_len) >= 0 &&
        wait_for_reply(fd))
        len = sys6(nr_recvfrom, fd, reinterpret_cast<long>(rpkt), sizeof rpkt,
                   msg_dontwait, 0, 0);
    sys1(nr_close, fd);
    return len > 0 ? len : 0;
}

} // namespace kov
