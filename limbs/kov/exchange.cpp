// One datagram to the server's port 53, one datagram back.
#include "kov.h"
#include "sys.h"

namespace kov {

enum : long {
    af_inet = 2,
    sock_dgram = 2,
    sol_socket = 1,
    so_rcvtimeo = 20,
};

// The whole wait for the reply: long enough for a resolver that has to ask
// upstream, short enough that a script is not held up for long. Datagrams
// from other senders never reach a connected socket, so they do not reset
// it. A stop and continue does: the receive fails with EINTR even with no
// handler, and the wait starts again, so it ends at most 5 s after the
// last continue, and a reply that came in meanwhile is taken at once.
static const long wait_for_reply[2] = {5, 0}; // struct timeval: 5 s, 0 us

// connect() ties the socket to the server: the kernel drops datagrams from
// any other address or port, and a closed port fails the receive at once.
// Every failure, an empty datagram included, is a received length of 0.
long do_udp(unsigned long query_len)
{
    long fd = sys3(nr_socket, af_inet, sock_dgram, 0);
    if (fd < 0)
        return 0;
    sa[0] = af_inet; // sin_family, host order; sin_port 53 in network order
    sa[3] = 53;
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        sa[4 + i] = ns_ip[i];
    long len = 0;
    if (sys5(nr_setsockopt, fd, sol_socket, so_rcvtimeo,
             reinterpret_cast<long>(wait_for_reply), sizeof wait_for_reply) >= 0 &&
        sys3(nr_connect, fd, reinterpret_cast<long>(sa), sizeof sa) >= 0 &&
        sys6(nr_sendto, fd, reinterpret_cast<long>(pkt),
             static_cast<long>(query_len), 0, reinterpret_cast<long>(sa),
             sizeof sa) >= 0)
        do // a stop and continue (job control) breaks off the wait: wait again
            len = sys6(nr_recvfrom, fd, reinterpret_cast<long>(rpkt), sizeof rpkt,
                       0, 0, 0);
        while (len == -eintr);
    sys1(nr_close, fd);
    return len > 0 ? len : 0;
}

} // namespace kov
