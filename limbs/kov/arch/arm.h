// 32-bit Arm Linux system calls, the EABI that armhf and armel share: the
// number in r7, the arguments in r0 to r5, "svc #0", the result in r0; the
// kernel changes no other register. Included through sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_clock_gettime = 263,
              nr_socket = 281, nr_connect = 283, nr_sendto = 290,
              nr_recvfrom = 292, nr_ppoll = 336, nr_clock_gettime64 = 403,
              nr_ppoll_time64 = 414 };
enum : long { enosys = 38 };
enum : long { sock_dgram = 2 };

static inline long sys1(long n, long a)
{
    register long r7 asm("r7") = n;
    register long r0 asm("r0") = a;
    asm volatile("svc #0" : "+r"(r0) : "r"(r7) : "memory");
    return r0;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long r7 asm("r7") = n;
    register long r0 asm("r0") = a;
    register long r1 asm("r1") = b;
    register long r2 asm("r2") = c;
    asm volatile("svc #0" : "+r"(r0) : "r"(r7), "r"(r1), "r"(r2) : "memory");
    return r0;
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long r7 asm("r7") = n;
    register long r0 asm("r0") = a;
    register long r1 asm("r1") = b;
    register long r2 asm("r2") = c;
    register long r3 asm("r3") = d;
    register long r4 asm("r4") = e;
    register long r5 asm("r5") = f;
    asm volatile("svc #0"
                 : "+r"(r0)
                 : "r"(r7), "r"(r1), "r"(r2), "r"(r3), "r"(r4), "r"(r5)
                 : "memory");
    return r0;
}

// Every register counts the same here, so five arguments are six with a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

} // namespace kov

#include "time32.h"
#include "sockets.h"
