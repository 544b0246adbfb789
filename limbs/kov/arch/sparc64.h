// 64-bit SPARC Linux system calls: "ta 0x6d" with the number in g1, the
// arguments in o0 to o5, the result in o0. A failure is flagged by the
// carry of the 64-bit condition codes (xcc) with a positive error number in
// o0, which the routine negates so that the shared code sees -4095 to -1 as
// on every processor. The calls go through one routine of assembly,
// kov_syscall (sparc64.cpp), whose arguments the C ABI puts in o0 to o5 as
// the call wants them, and whose last, the number, comes on the stack: the
// register variables of inline assembly that the calls would otherwise
// take are where Clang's SPARC code generator goes wrong (it loads g1 from
// another register, or takes o0 to still hold what it held before a call).
// The routine changes only what any call may. Included through sys.h only.
#pragma once

extern "C" long kov_syscall(long a, long b, long c, long d, long e, long f, long n);

namespace kov {

enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_socket = 97,
              nr_connect = 98, nr_recvfrom = 125, nr_sendto = 133,
              nr_clock_gettime = 257, nr_ppoll = 298 };
enum : long { sock_dgram = 2 };

static inline long sys1(long n, long a)
{
    return kov_syscall(a, 0, 0, 0, 0, 0, n);
}

static inline long sys3(long n, long a, long b, long c)
{
    return kov_syscall(a, b, c, 0, 0, 0, n);
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return kov_syscall(a, b, c, d, e, 0, n);
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    return kov_syscall(a, b, c, d, e, f, n);
}

} // namespace kov

#include "time64.h"
#include "sockets.h"
