// Alpha Linux system calls: "callsys" with the number in v0 ($0), the
// arguments in a0 to a5 ($16 to $21), the result in v0. A failure is
// flagged by a3 ($19) set, with a positive error number in v0: the wrapper
// negates it, so the shared code sees -4095 to -1 as on every processor.
// The kernel may change the temporaries $1 to $8 and $22 to $25, pv ($27),
// at ($28) and the argument registers. Included through sys.h only.
#pragma once

namespace kov {

enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_socket = 97,
              nr_connect = 98, nr_recvfrom = 125, nr_sendto = 133,
              nr_clock_gettime = 420, nr_ppoll = 464 };
enum : long { sock_dgram = 2 };

#define KOV_CALLSYS_CLOBBERS "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$22", \
                             "$23", "$24", "$25", "$27", "$28", "memory"

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long v0 asm("$0") = n;
    register long a0 asm("$16") = a;
    register long a1 asm("$17") = b;
    register long a2 asm("$18") = c;
    register long a3 asm("$19") = d;
    register long a4 asm("$20") = e;
    register long a5 asm("$21") = f;
    asm volatile("callsys"
                 : "+r"(v0), "+r"(a0), "+r"(a1), "+r"(a2), "+r"(a3), "+r"(a4), "+r"(a5)
                 :
                 : KOV_CALLSYS_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long v0 asm("$0") = n;
    register long a0 asm("$16") = a;
    register long a1 asm("$17") = b;
    register long a2 asm("$18") = c;
    register long a3 asm("$19");
    asm volatile("callsys"
                 : "+r"(v0), "+r"(a0), "+r"(a1), "+r"(a2), "=r"(a3)
                 :
                 : "$20", "$21", KOV_CALLSYS_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

static inline long sys1(long n, long a)
{
    return sys3(n, a, 0, 0);
}

// Every register counts the same here, so five arguments are six with a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

#undef KOV_CALLSYS_CLOBBERS

} // namespace kov

#include "time64.h"
#include "sockets.h"
