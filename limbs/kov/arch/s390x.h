// IBM Z (s390x) Linux system calls: "svc 0" with the number in r1, the
// arguments in r2 to r7, the result in r2; the kernel changes no other
// register. The processor is big-endian: the shared code stores the
// address families as host-order 16-bit values and the DNS fields byte by
// byte, so nothing here depends on it. Included through sys.h only.
#pragma once

namespace kov {

enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_clock_gettime = 260,
              nr_ppoll = 302, nr_socket = 359, nr_connect = 362, nr_sendto = 369,
              nr_recvfrom = 371, nr_socketcall = 102 };
enum : long { enosys = 38 };
enum : long { sock_dgram = 2 };

static inline long sys1(long n, long a)
{
    register long r1 asm("r1") = n;
    register long r2 asm("r2") = a;
    asm volatile("svc 0" : "+r"(r2) : "r"(r1) : "memory");
    return r2;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long r1 asm("r1") = n;
    register long r2 asm("r2") = a;
    register long r3 asm("r3") = b;
    register long r4 asm("r4") = c;
    asm volatile("svc 0" : "+r"(r2) : "r"(r1), "r"(r3), "r"(r4) : "memory");
    return r2;
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long r1 asm("r1") = n;
    register long r2 asm("r2") = a;
    register long r3 asm("r3") = b;
    register long r4 asm("r4") = c;
    register long r5 asm("r5") = d;
    register long r6 asm("r6") = e;
    register long r7 asm("r7") = f;
    asm volatile("svc 0"
                 : "+r"(r2)
                 : "r"(r1), "r"(r3), "r"(r4), "r"(r5), "r"(r6), "r"(r7)
                 : "memory");
    return r2;
}

// Every register counts the same here, so five arguments are six with a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

// The call numbered n with its six arguments in a block (socketcall.h),
// loaded into r2 to r7 by one instruction.
static inline long sys_args(long n, const long (&args)[6])
{
    register long r1 asm("r1") = n;
    register long r2 asm("r2");
    asm volatile("lmg %%r2, %%r7, %2\n\t"
                 "svc 0"
                 : "=&r"(r2)
                 : "r"(r1), "Q"(args)
                 : "r3", "r4", "r5", "r6", "r7", "memory");
    return r2;
}

} // namespace kov

#include "time64.h"
#include "socketcall.h"
