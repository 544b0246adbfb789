// One datagram to the server's port 53, one datagram back.
#include "kov.h"
#include "sys.h"

namespace kov {

enum : long {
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

// The server's socket address: sa6 as the argument scan left it, or sa
// made from ns_ip: sin_family in host order (both processors are
// little-endian), sin_port 53 in network order, the address, zeros.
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
    if (sys5(nr_setsockopt, fd, sol_socket, so_rcvtimeo,
             reinterpret_cast<long>(wait_for_reply), sizeof wait_for_reply) >= 0 &&
        sys3(nr_connect, fd, reinterpret_cast<long>(addr), addr_len) >= 0 &&
        sys6(nr_sendto, fd, reinterpret_cast<long>(pkt),
             static_cast<long>(query_len), 0, reinterpret_cast<long>(addr),
             addr_len) >= 0)
        do // a stop and continue (job control) breaks off the wait: wait again
            len = sys6(nr_recvfrom, fd, reinterpret_cast<long>(rpkt), sizeof rpkt,
                       0, 0, 0);
        while (len == -eintr);
    sys1(nr_close, fd);
    return len > 0 ? len : 0;
}

} // namespace kov
