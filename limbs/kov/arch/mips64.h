// 64-bit MIPS Linux system calls, the n64 ABI: "syscall" with the number in
// v0, the arguments in a0 to a5 ($4 to $9), the result in v0, a failure
// flagged by a3 (the calls that both MIPS ABIs share are in mips_common.h,
// their routines in mips64.cpp). The kernel may change at, v1, $10 to $15,
// $24, $25, hi and lo. n64 has a number table of its own. Included through
// sys.h only.
#pragma once

namespace kov {

enum : long { nr_write = 5001, nr_close = 5003, nr_socket = 5040,
              nr_connect = 5041, nr_sendto = 5043, nr_recvfrom = 5044,
              nr_exit = 5058, nr_clock_gettime = 5222, nr_ppoll = 5261 };

} // namespace kov

#include "mips_common.h"
#include "time64.h"
#include "sockets.h"
