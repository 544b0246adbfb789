// What both MIPS ABIs (o32 and n64) share in their system calls: the
// number in v0, the first arguments in a0 to a2, the result in v0, and a
// failure flagged by a3 set with a positive error number in v0, which the
// routine negates so that the shared code sees -4095 to -1 as on every
// processor. Included by mips.h and mips64.h only, after their own
// routine for calls of more arguments, with KOV_MIPS_CLOBBERS naming what
// else their kernel may change.
#pragma once

namespace kov {

// The calls of up to three arguments, through a routine of their own,
// since every call site would otherwise hold the instruction and the
// negation. The number comes after the arguments, so that each argument
// is already in its register when the routine is called; the kernel reads
// no register beyond a call's own arguments, so a3 and up are left as they
// are.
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
                 : KOV_MIPS_CLOBBERS);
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

} // namespace kov
