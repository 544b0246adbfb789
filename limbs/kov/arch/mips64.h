// 64-bit MIPS Linux system calls, the n64 ABI: "syscall" with the number in
// v0, the arguments in a0 to a5 ($4 to $9), the result in v0, a failure
// flagged by a3 (the calls that both MIPS ABIs share are in mips_common.h).
// The kernel may change at, v1, $10 to $15, $24, $25, hi and lo. n64 has a
// number table of its own. Included through sys.h only.
#pragma once

namespace kov {

enum : long { nr_write = 5001, nr_close = 5003, nr_socket = 5040,
              nr_connect = 5041, nr_sendto = 5043, nr_recvfrom = 5044,
              nr_exit = 5058, nr_clock_gettime = 5222, nr_ppoll = 5261 };

#define KOV_SYSCALL_CLOBBERS "$1", "$3", "$10", "$11", "$12", "$13", "$14", "$15", "$24", \
                             "$25", "hi", "lo", "memory"

[[gnu::noinline]] static long syscall6(long a, long b, long c, long d, long e, long f,
                                       long n)
{
    register long v0 asm("$2") = n;
    register long a0 asm("$4") = a;
    register long a1 asm("$5") = b;
    register long a2 asm("$6") = c;
    register long a3 asm("$7") = d;
    register long a4 asm("$8") = e;
    register long a5 asm("$9") = f;
    asm volatile("syscall"
                 : "+r"(v0), "+r"(a3)
                 : "r"(a0), "r"(a1), "r"(a2), "r"(a4), "r"(a5)
                 : KOV_SYSCALL_CLOBBERS);
    return a3 != 0 ? -v0 : v0;
}

} // namespace kov

#include "mips_common.h"
#include "time64.h"
#include "sockets.h"
