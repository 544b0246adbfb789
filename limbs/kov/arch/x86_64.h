// x86-64 Linux system calls, for both of its ABIs: the 64-bit one (amd64)
// and x32 (32-bit longs and pointers, 64-bit registers). "syscall" with
// the number in rax, the arguments in rdi, rsi, rdx, r10, r8, r9, the
// result in rax; the kernel clobbers rcx and r11. The kernel reads every
// register whole, so each argument goes in as 64 bits: the shared code's
// longs zero-extended, which is right for x32's pointers (its stack is near
// 4 GiB) and for the tool's other arguments, none of them negative; on
// amd64 the same is no change at all. Included through sys.h only.
#pragma once

namespace kov {

#ifdef __ILP32__
// x32 has the x86-64 table with bit 30 set, and a call of its own where
// the 64-bit one would read a 64-bit layout (recvfrom, 517).
enum : long { x32_bit = 0x40000000 };
enum : long { nr_write = x32_bit + 1, nr_close = x32_bit + 3, nr_socket = x32_bit + 41,
              nr_connect = x32_bit + 42, nr_sendto = x32_bit + 44,
              nr_recvfrom = x32_bit + 517, nr_exit = x32_bit + 60,
              nr_clock_gettime = x32_bit + 228, nr_ppoll = x32_bit + 271 };
#else
enum : long { nr_write = 1, nr_close = 3, nr_socket = 41, nr_connect = 42,
              nr_sendto = 44, nr_recvfrom = 45, nr_exit = 60, nr_clock_gettime = 228,
              nr_ppoll = 271 };
#endif
enum : long { sock_dgram = 2 };

// An argument as the 64 bits of its register.
static inline unsigned long long reg(long value)
{
    return static_cast<unsigned long>(value);
}

static inline long sys1(long n, long a)
{
    unsigned long long r;
    asm volatile("syscall" : "=a"(r) : "a"(reg(n)), "D"(reg(a)) : "rcx", "r11", "memory");
    return static_cast<long>(r);
}

static inline long sys3(long n, long a, long b, long c)
{
    unsigned long long r;
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(reg(n)), "D"(reg(a)), "S"(reg(b)), "d"(reg(c))
                 : "rcx", "r11", "memory");
    return static_cast<long>(r);
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    unsigned long long r;
    register unsigned long long r10 asm("r10") = reg(d);
    register unsigned long long r8 asm("r8") = reg(e);
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(reg(n)), "D"(reg(a)), "S"(reg(b)), "d"(reg(c)), "r"(r10), "r"(r8)
                 : "rcx", "r11", "memory");
    return static_cast<long>(r);
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    unsigned long long r;
    register unsigned long long r10 asm("r10") = reg(d);
    register unsigned long long r8 asm("r8") = reg(e);
    register unsigned long long r9 asm("r9") = reg(f);
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(reg(n)), "D"(reg(a)), "S"(reg(b)), "d"(reg(c)), "r"(r10), "r"(r8),
                   "r"(r9)
                 : "rcx", "r11", "memory");
    return static_cast<long>(r);
}

} // namespace kov

#include "time64.h"
#include "sockets.h"
