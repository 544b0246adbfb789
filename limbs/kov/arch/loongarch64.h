// 64-bit LoongArch Linux system calls: the number in a7, the arguments in a0
// to a5, "syscall 0", the result in a0. The kernel may change t0 to t8 and
// no other register. The numbers are Linux's generic table, as on arm64.
// Included through sys.h only.
#pragma once

#include "generic.h"

namespace kov {

enum : long { sock_dgram = 2 };

#define KOV_SYSCALL_CLOBBERS "$t0", "$t1", "$t2", "$t3", "$t4", "$t5", "$t6", "$t7", "$t8", \
                             "memory"

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long a7 asm("$a7") = n;
    register long a0 asm("$a0") = a;
    register long a1 asm("$a1") = b;
    register long a2 asm("$a2") = c;
    register long a3 asm("$a3") = d;
    register long a4 asm("$a4") = e;
    register long a5 asm("$a5") = f;
    asm volatile("syscall 0"
                 : "+r"(a0)
                 : "r"(a7), "r"(a1), "r"(a2), "r"(a3), "r"(a4), "r"(a5)
                 : KOV_SYSCALL_CLOBBERS);
    return a0;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long a7 asm("$a7") = n;
    register long a0 asm("$a0") = a;
    register long a1 asm("$a1") = b;
    register long a2 asm("$a2") = c;
    asm volatile("syscall 0" : "+r"(a0) : "r"(a7), "r"(a1), "r"(a2) : KOV_SYSCALL_CLOBBERS);
    return a0;
}

#undef KOV_SYSCALL_CLOBBERS

static inline long sys1(long n, long a)
{
    return sys3(n, a, 0, 0);
}

// Every register counts the same here, so five arguments are six with a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

} // namespace kov

#include "time64.h"
#include "sockets.h"
