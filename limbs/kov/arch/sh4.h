// SuperH (sh4) Linux system calls: "trapa #31" with the number in r3, the
// arguments in r4 to r7, r0 and r1, the result in r0; the kernel changes no
// other register but the T bit. The trap is followed by five "or r0,r0":
// the SH-3 and SH-4 may run the instructions right after a trapa before the
// trap is taken (a hardware erratum), and these do nothing. Included
// through sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
// socketcall is for kernels before 2.6.37, which lack the direct socket
// calls (socketcall.h).
enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_socketcall = 102,
              nr_clock_gettime = 265, nr_ppoll = 309, nr_socket = 340,
              nr_connect = 342, nr_sendto = 349, nr_recvfrom = 351,
              nr_clock_gettime64 = 403, nr_ppoll_time64 = 414 };
enum : long { enosys = 38 };
enum : long { sock_dgram = 2 };

#define KOV_TRAPA "trapa #31\n\tor r0, r0\n\tor r0, r0\n\tor r0, r0\n\tor r0, r0\n\tor r0, r0"

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long r3 asm("r3") = n;
    register long r4 asm("r4") = a;
    register long r5 asm("r5") = b;
    register long r6 asm("r6") = c;
    register long r7 asm("r7") = d;
    register long r0 asm("r0") = e;
    register long r1 asm("r1") = f;
    asm volatile(KOV_TRAPA
                 : "+r"(r0)
                 : "r"(r3), "r"(r4), "r"(r5), "r"(r6), "r"(r7), "r"(r1)
                 : "t", "memory");
    return r0;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long r3 asm("r3") = n;
    register long r4 asm("r4") = a;
    register long r5 asm("r5") = b;
    register long r6 asm("r6") = c;
    register long r0 asm("r0");
    asm volatile(KOV_TRAPA
                 : "=r"(r0)
                 : "r"(r3), "r"(r4), "r"(r5), "r"(r6)
                 : "t", "memory");
    return r0;
}

static inline long sys1(long n, long a)
{
    register long r3 asm("r3") = n;
    register long r4 asm("r4") = a;
    register long r0 asm("r0");
    asm volatile(KOV_TRAPA : "=r"(r0) : "r"(r3), "r"(r4) : "t", "memory");
    return r0;
}

// Every register counts the same here, so five arguments are six with a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

// The call numbered n with its six arguments in a block (socketcall.h).
static inline long sys_args(long n, const long (&args)[6])
{
    return sys6(n, args[0], args[1], args[2], args[3], args[4], args[5]);
}

#undef KOV_TRAPA

} // namespace kov

#include "time32.h"
#include "socketcall.h"
