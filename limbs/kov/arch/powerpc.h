// 32-bit POWER Linux system calls (powerpc_common.h). Included through
// sys.h only.
#pragma once

#include "powerpc_common.h"

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
// socketcall is for kernels before 2.6.37, which lack the direct socket
// calls (socketcall.h).
enum : long { nr_socketcall = 102, nr_clock_gettime64 = 403, nr_ppoll_time64 = 414 };
enum : long { enosys = 38 };

// The call numbered n with its six arguments in a block (socketcall.h).
static inline long sys_args(long n, const long (&args)[6])
{
    return sys6(n, args[0], args[1], args[2], args[3], args[4], args[5]);
}

} // namespace kov

#include "time32.h"
#include "socketcall.h"
