// 32-bit MIPS Linux system calls, the o32 ABI: "syscall" with the number in
// v0, the first four arguments in a0 to a3 and the fifth and sixth on the
// stack, at 16 and 20 bytes above sp (the caller leaves the 16 below them
// for a0 to a3). The result is in v0, a failure flagged by a3 (the calls
// that both MIPS ABIs share are in mips_common.h, their routines in
// mips.cpp). The kernel may change at, v1, t0 to t9, hi and lo. Included
// through sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
// ENOSYS is 89 on MIPS, not 38 (asm/errno.h).
enum : long { nr_exit = 4001, nr_write = 4004, nr_close = 4006,
              nr_connect = 4170, nr_recvfrom = 4176, nr_sendto = 4180,
              nr_socket = 4183, nr_clock_gettime = 4263, nr_ppoll = 4302,
              nr_clock_gettime64 = 4403, nr_ppoll_time64 = 4414 };
enum : long { enosys = 89 };

} // namespace kov

#include "mips_common.h"
#include "time32.h"
#include "sockets.h"
