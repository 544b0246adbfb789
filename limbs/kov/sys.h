// Raw Linux system calls, one inline wrapper per argument count: sysN takes
// the call's number and N arguments and returns the kernel's result. A
// result from -4095 to -1 is a negated error number; callers only test it
// with < 0. The instruction, the registers and the numbers are the
// processor's own, in the header named after it; the code that calls them
// is the same on every processor.
#pragma once

#if defined(__x86_64__)
#include "x86_64.h"
#elif defined(__aarch64__)
#include "aarch64.h"
#else
#error "kov is built for x86_64 or aarch64 Linux"
#endif

namespace kov {

// A call broken off by a signal returns -eintr; the number is the same on
// every Linux processor.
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
