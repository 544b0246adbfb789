// What both MIPS ABIs (o32 in mips.h, n64 in mips64.h) share beside the
// entry (mips_entry.h): the socket type they number their own way, and the
// calls over two routines of assembly, kov_syscall3 and kov_syscall6, each
// ABI's own (mips.cpp, mips64.cpp). Every call site would otherwise hold
// the instruction and the negation; and only in assembly is the
// instruction before "syscall" sure to be the one that loads the number
// into v0. A kernel before 2.6.36 restarts a call that a signal broke off
// (a stop and continue) by running that instruction again, so its source
// must still hold the number then: memory (an argument on the stack), or
// a3, which the kernel keeps at entry and puts back for the restart. The
// number is the last argument, so that each other argument is already in
// its register when a routine is called. A failure is flagged by a3 set,
// with a positive error number in v0, which the routines negate so that
// the shared code sees -4095 to -1 as on every processor. The kernel
// changes only registers that a call may change anyway (at, v0, v1, a3, the
// temporaries, hi, lo) and reads none beyond a call's own arguments.
// Included by mips.h and mips64.h only.
#pragma once

extern "C" long kov_syscall3(long a, long b, long c, long n);
extern "C" long kov_syscall6(long a, long b, long c, long d, long e, long f, long n);

namespace kov {

// SOCK_DGRAM is 1 on MIPS, not 2 (the toolchain's bits/socket_type.h).
enum : long { sock_dgram = 1 };

static inline long sys1(long n, long a)
{
    return kov_syscall3(a, 0, 0, n);
}

static inline long sys3(long n, long a, long b, long c)
{
    return kov_syscall3(a, b, c, n);
}

static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return kov_syscall6(a, b, c, d, e, 0, n);
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    return kov_syscall6(a, b, c, d, e, f, n);
}

} // namespace kov
