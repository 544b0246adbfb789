// 32-bit x86 Linux system calls: "int $0x80", the number in eax, the
// arguments in ebx, ecx, edx, esi, edi, ebp, the result in eax; the kernel
// changes no other register. Included through sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
// socketcall is for kernels before 4.3 (socketcall.h).
enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_socketcall = 102,
              nr_clock_gettime = 265, nr_ppoll = 309, nr_socket = 359,
              nr_connect = 362, nr_sendto = 369, nr_recvfrom = 371,
              nr_clock_gettime64 = 403, nr_ppoll_time64 = 414 };
enum : long { enosys = 38 };
enum : long { sock_dgram = 2 };

static inline long sys1(long n, long a)
{
    long r;
    asm volatile("int $0x80" : "=a"(r) : "a"(n), "b"(a) : "memory");
    return r;
}

static inline long sys3(long n, long a, long b, long c)
{
    long r;
    asm volatile("int $0x80" : "=a"(r) : "a"(n), "b"(a), "c"(b), "d"(c) : "memory");
    return r;
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    long r;
    asm volatile("int $0x80"
                 : "=a"(r)
                 : "a"(n), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e)
                 : "memory");
    return r;
}

// The call numbered n with its six arguments in a block (socketcall.h),
// each loaded inside the call's own code, ecx (the block's address) last:
// a sixth argument has to go in ebp, which has no constraint letter and
// may hold the compiler's frame, so it is saved and given back around the
// call.
static inline long sys_args(long n, const long (&args)[6])
{
    long r;
    const long *block = args;
    asm volatile("push %%ebp\n\t"
                 "mov 20(%%ecx), %%ebp\n\t"
                 "mov 16(%%ecx), %%edi\n\t"
                 "mov 12(%%ecx), %%esi\n\t"
                 "mov 8(%%ecx), %%edx\n\t"
                 "mov (%%ecx), %%ebx\n\t"
                 "mov 4(%%ecx), %%ecx\n\t"
                 "int $0x80\n\t"
                 "pop %%ebp"
                 : "=a"(r), "+c"(block)
                 : "a"(n)
                 : "ebx", "edx", "esi", "edi", "memory");
    return r;
}

} // namespace kov

#include "time32.h"
#include "socketcall.h"
