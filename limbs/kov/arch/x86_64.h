// x86_64 Linux system calls: the number in rax, the arguments in rdi, rsi,
// rdx, r10, r8, r9, the result in rax; the kernel clobbers rcx and r11.
// Included through sys.h only.
#pragma once

namespace kov {

enum : long { nr_write = 1, nr_close = 3, nr_socket = 41, nr_connect = 42,
              nr_sendto = 44, nr_recvfrom = 45, nr_exit = 60, nr_clock_gettime = 228,
              nr_ppoll = 271 };
enum : long { sock_dgram = 2 };

static inline long sys1(long n, long a)
{
    long r;
    asm volatile("syscall" : "=a"(r) : "a"(n), "D"(a) : "rcx", "r11", "memory");
    return r;
}

static inline long sys3(long n, long a, long b, long c)
{
    long r;
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(n), "D"(a), "S"(b), "d"(c)
                 : "rcx", "r11", "memory");
    return r;
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    long r;
    register long r10 asm("r10") = d;
    register long r8 asm("r8") = e;
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8)
                 : "rcx", "r11", "memory");
    return r;
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    long r;
    register long r10 asm("r10") = d;
    register long r8 asm("r8") = e;
    register long r9 asm("r9") = f;
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10), "r"(r8), "r"(r9)
                 : "rcx", "r11", "memory");
    return r;
}

} // namespace kov

#include "time64.h"
#include "sockets.h"
