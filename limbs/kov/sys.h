// Raw Linux system calls, one inline wrapper per argument count: sysN takes
// the call's number and N arguments and returns the kernel's result. A
// result from -4095 to -1 is a negated error number; callers only test it
// with < 0. The instruction, the registers and the numbers are the
// processor's own, in the header named after it; the code that calls them
// is the same on every processor. The header also gives the calls the
// exchange makes, sys_ppoll to sys_recvfrom, with whatever fallback the
// processor's kernels need.
#pragma once

// Each branch names the processor's row in the file processors by its
// Debian architecture, KOV_PROCESSOR: the build reads it from here to pick
// the row, so that the compiler, not the machine, says what is built.
#if defined(__x86_64__) && defined(__LP64__)
#define KOV_PROCESSOR amd64
#include "arch/x86_64.h"
#elif defined(__x86_64__) && defined(__ILP32__)
#define KOV_PROCESSOR x32
#include "arch/x86_64.h"
#elif defined(__aarch64__) && defined(__AARCH64EL__)
#define KOV_PROCESSOR arm64
#include "arch/aarch64.h"
#elif defined(__arm__) && defined(__ARM_EABI__) && defined(__ARM_PCS_VFP)
#define KOV_PROCESSOR armhf
#include "arch/arm.h"
#elif defined(__arm__) && defined(__ARM_EABI__)
#define KOV_PROCESSOR armel
#include "arch/arm.h"
#elif defined(__i386__)
#define KOV_PROCESSOR i386
#include "arch/i386.h"
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__) && _CALL_ELF == 2
#define KOV_PROCESSOR ppc64el
#include "arch/ppc64.h"
#elif defined(__powerpc64__) && defined(__BIG_ENDIAN__) && _CALL_ELF == 2
#define KOV_PROCESSOR ppc64
#include "arch/ppc64.h"
#elif defined(__powerpc__) && !defined(__powerpc64__) && defined(__BIG_ENDIAN__)
#define KOV_PROCESSOR powerpc
#include "arch/powerpc.h"
#elif defined(__s390x__)
#define KOV_PROCESSOR s390x
#include "arch/s390x.h"
#elif defined(__riscv) && __riscv_xlen == 64
#define KOV_PROCESSOR riscv64
#include "arch/riscv64.h"
#elif defined(__mips__) && _MIPS_SIM == _ABIO32 && defined(__MIPSEL__)
#define KOV_PROCESSOR mipsel
#include "arch/mips.h"
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && defined(__MIPSEL__)
#define KOV_PROCESSOR mips64el
#include "arch/mips64.h"
#elif defined(__mips__) && _MIPS_SIM == _ABIO32 && defined(__MIPSEB__)
#define KOV_PROCESSOR mips
#include "arch/mips.h"
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && defined(__MIPSEB__)
#define KOV_PROCESSOR mips64
#include "arch/mips64.h"
#elif defined(__sparc__) && defined(__arch64__)
#define KOV_PROCESSOR sparc64
#include "arch/sparc64.h"
#elif defined(__m68k__)
#define KOV_PROCESSOR m68k
#include "arch/m68k.h"
#elif defined(__alpha__)
#define KOV_PROCESSOR alpha
#include "arch/alpha.h"
#elif defined(__sh__) && defined(__SH4__) && defined(__LITTLE_ENDIAN__)
#define KOV_PROCESSOR sh4
#include "arch/sh4.h"
#elif defined(__hppa__) && !defined(__LP64__)
#define KOV_PROCESSOR hppa
#include "arch/hppa.h"
#elif defined(__loongarch__) && __loongarch_grlen == 64
#define KOV_PROCESSOR loong64
#include "arch/loongarch64.h"
#else
#error "kov is not ported to this processor (see the file processors)"
#endif

namespace kov {

// A call broken off by a signal returns -eintr; the number is the same on
// every Linux processor (each unit turns its own way of flagging a failure
// into the negated number).
enum : long { eintr = 4 };

static inline void sys_write(int fd, const void *buf, unsigned long len)
{
    sys3(nr_write, fd, reinterpret_cast<long>(buf), static_cast<long>(len));
}

[[noreturn, gnu::always_inline]] static inline void sys_exit(int status)
{
    sys1(nr_exit, status);
    __builtin_unreachable();
}

} // namespace kov
