// m68k Linux system calls: "trap #0" with the number in d0, the arguments
// in d1 to d5 and a0, the result in d0; the kernel changes no other
// register. Included through sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
// socketcall is for kernels before 4.3, which lack the direct socket calls
// (socketcall.h).
enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_socketcall = 102,
              nr_clock_gettime = 260, nr_ppoll = 302, nr_socket = 356,
              nr_connect = 359, nr_sendto = 366, nr_recvfrom = 368,
              nr_clock_gettime64 = 403, nr_ppoll_time64 = 414 };
enum : long { enosys = 38 };
enum : long { sock_dgram = 2 };

static inline long sys1(long n, long a)
{
    register long d0 asm("d0") = n;
    register long d1 asm("d1") = a;
    asm volatile("trap #0" : "+d"(d0) : "d"(d1) : "memory");
    return d0;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long d0 asm("d0") = n;
    register long d1 asm("d1") = a;
    register long d2 asm("d2") = b;
    register long d3 asm("d3") = c;
    asm volatile("trap #0" : "+d"(d0) : "d"(d1), "d"(d2), "d"(d3) : "memory");
    return d0;
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long d0 asm("d0") = n;
    register long d1 asm("d1") = a;
    register long d2 asm("d2") = b;
    register long d3 asm("d3") = c;
    register long d4 asm("d4") = d;
    register long d5 asm("d5") = e;
    register long a0 asm("a0") = f;
    asm volatile("trap #0"
                 : "+d"(d0)
                 : "d"(d1), "d"(d2), "d"(d3), "d"(d4), "d"(d5), "a"(a0)
                 : "memory");
    return d0;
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

} // namespace kov

#include "time32.h"
#include "socketcall.h"
