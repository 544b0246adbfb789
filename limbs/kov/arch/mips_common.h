// What both MIPS ABIs (o32 in mips.h, n64 in mips64.h) share beside the
// entry (mips_entry.h): the socket type they number their own way, and the
// calls over two routines of their own, since every call site would
// otherwise hold the instruction and the negation. The number comes after
// the arguments, so that each argument is already in its register when a
// routine is called. A failure is flagged by a3 set, with a positive error
// number in v0, which the routines negate so that the shared code sees
// -4095 to -1 as on every processor. syscall3 is the same in both ABIs but
// for the registers the kernel may change, KOV_SYSCALL_CLOBBERS, which the
// including header defines (and this one undefines); syscall6 is each
// ABI's own, defined before this is included. The kernel reads no register
// beyond a call's own arguments. Included by mips.h and mips64.h only.
#pragma once

namespace kov {

// SOCK_DGRAM is 1 on MIPS, not 2 (the toolchain's bits/socket_type.h).
enum : long { sock_dgram = 1 };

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
                 : KOV_SYSCALL_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

static inline long sys1(long n, long a)
{
    return syscall3(a, 0, 0, n);
}

static inline long sys3(long n, long a, long b, long c)
{
    return syscall3(a, b, c, n);
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return syscall6(a, b, c, d, e, 0, n);
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    return syscall6(a, b, c, d, e, f, n);
}

} // namespace kov

#undef KOV_SYSCALL_CLOBBERS
