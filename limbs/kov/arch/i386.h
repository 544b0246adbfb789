// 32-bit x86 Linux system calls: "int $0x80", the number in eax, the
// arguments in ebx, ecx, edx, esi, edi, ebp, the result in eax; the kernel
// changes no other register. The socket calls are the direct ones of Linux
// 4.3 and later, not the older socketcall multiplexer. Included through
// sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs as the shared code lays it out (the _time64 ones take
// two 64-bit fields).
enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_clock_gettime = 265,
              nr_ppoll = 309, nr_socket = 359, nr_connect = 362, nr_sendto = 369,
              nr_recvfrom = 371 };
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

// ebp has no constraint letter, and where the compiler keeps a frame it may
// not be pinned: the sixth argument goes on the stack first, and ebp is
// saved, loaded from there and given back around the call. The push reads
// an operand addressed from esp before it moves esp.
static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    long r;
    asm volatile("push %7\n\t"
                 "push %%ebp\n\t"
                 "mov 4(%%esp), %%ebp\n\t"
                 "int $0x80\n\t"
                 "pop %%ebp\n\t"
                 "add $4, %%esp"
                 : "=a"(r)
                 : "a"(n), "b"(a), "c"(b), "d"(c), "S"(d), "D"(e), "g"(f)
                 : "memory");
    return r;
}

} // namespace kov
