// 64-bit MIPS Linux system calls, the n64 ABI: "syscall" with the number in
// v0, the arguments in a0 to a5 ($4 to $9), the result in v0. A failure is
// flagged by a3 set, with a positive error number in v0, which the wrapper
// negates so that the shared code sees -4095 to -1 as on every processor.
// The kernel may change at, v1, $10 to $15, $24, $25, hi and lo. n64 has a
// number table of its own. Included through sys.h only.
#pragma once

#include "mips_socket.h"

namespace kov {

enum : long { nr_write = 5001, nr_close = 5003, nr_socket = 5040,
              nr_connect = 5041, nr_sendto = 5043, nr_recvfrom = 5044,
              nr_exit = 5058, nr_clock_gettime = 5222, nr_ppoll = 5261 };

// Two routines of their own, since every call site would otherwise hold
// the instruction and the negation: one for calls of up to three arguments
// and one for up to six. The number comes after the arguments, so that each
// argument is already in its register when the routine is called.
[[gnu::noinline]] static long syscall6(long a, long b, long c, long d, long e, long f,
                                       long n)
{
    register long v0 asm("$2") = n;
    register long a0 asm("$4") = a;
    register long a1 asm("$5") = b;
    register long a2 asm("$6") = c;
    register long a3 asm("$7") = d;
    register long a4 asm("$8") = e;
    register long a5 asm("$9") = f;
    asm volatile("syscall"
                 : "+r"(v0), "+r"(a3)
                 : "r"(a0), "r"(a1), "r"(a2), "r"(a4), "r"(a5)
                 : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                   "hi", "lo", "memory");
    return a3 != 0 ? -v0 : v0;
}

// The kernel reads no register beyond a call's own arguments: a3 to a5 are
// left as they are.
[[gnu::noinline]] static long syscall3(long a, long b, long c, long n)
{
    register long v0 asm("$2") = n;
    register long a0 asm("$4") = a;
    register long a1 asm("$5") = b;
    register long a2 asm("$6") = c;
    register long a3 asm("$7");
    asm volatile("syscall"
                 : "+r"(v0), "=r"(a3)
                 : "r"(a0), "r"(a1), "r"(a2)
                 : "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25",
                   "hi", "lo", "memory");
    return a3 != 0 ? -v0 : v0;
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    return syscall6(a, b, c, d, e, f, n);
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return syscall6(a, b, c, d, e, 0, n);
}

static inline long sys3(long n, long a, long b, long c)
{
    return syscall3(a, b, c, n);
}

static inline long sys1(long n, long a)
{
    return syscall3(a, 0, 0, n);
}

} // namespace kov

#include "time64.h"
#include "sockets.h"
