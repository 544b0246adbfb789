// Raw Linux x86_64 system calls: the number in rax, the arguments in rdi,
// rsi, rdx, r10, r8, r9; the kernel clobbers rcx and r11. A result from
// -4095 to -1 is a negated error number; callers only test it with < 0.
#pragma once

namespace kov {

enum : long {
    nr_write = 1,
    nr_close = 3,
    nr_socket = 41,
    nr_connect = 42,
    nr_sendto = 44,
    nr_recvfrom = 45,
    nr_setsockopt = 54,
    nr_exit = 60,
};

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

static inline void sys_write(int fd, const void *buf, unsigned long len)
{
    sys3(nr_write, fd, reinterpret_cast<long>(buf), static_cast<long>(len));
}

[[noreturn]] static inline void sys_exit(int status)
{
    sys1(nr_exit, status);
    __builtin_unreachable();
}

} // namespace kov
