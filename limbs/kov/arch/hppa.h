// PA-RISC (hppa) Linux system calls, 32-bit: a branch to the kernel's
// gateway page, "ble 0x100(%sr2, %r0)", with the number in r20, the
// arguments in r26 to r21 (the first in r26), the result in r28 (-4095 to
// -1 for a failure, as the shared code expects). The branch leaves its
// return address in r31; the kernel may also change r1, r2, r19, r29 and
// the argument registers. Included through sys.h only.
#pragma once

namespace kov {

// ppoll and clock_gettime are the 32-bit-time calls, whose struct timespec
// is two native longs (time_field, time32.h); the _time64 ones,
// which take two 64-bit fields, are for kernels without them (time32.h).
// ENOSYS is 251 on PA-RISC, not 38 (asm/errno.h).
enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_socket = 17,
              nr_connect = 31, nr_sendto = 82, nr_recvfrom = 123,
              nr_clock_gettime = 256, nr_ppoll = 274, nr_clock_gettime64 = 403,
              nr_ppoll_time64 = 414 };
enum : long { enosys = 251 };
enum : long { sock_dgram = 2 };

// The delay slot of the branch is a nop: the number is in r20 already.
#define KOV_BLE "ble 0x100(%%sr2, %%r0)\n\tnop"
#define KOV_BLE_CLOBBERS "r1", "r2", "r19", "r29", "r31", "memory"

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long r20 asm("r20") = n;
    register long r26 asm("r26") = a;
    register long r25 asm("r25") = b;
    register long r24 asm("r24") = c;
    register long r23 asm("r23") = d;
    register long r22 asm("r22") = e;
    register long r21 asm("r21") = f;
    register long r28 asm("r28");
    asm volatile(KOV_BLE
                 : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24), "+r"(r23),
                   "+r"(r22), "+r"(r21)
                 :
                 : KOV_BLE_CLOBBERS);
    return r28;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long r20 asm("r20") = n;
    register long r26 asm("r26") = a;
    register long r25 asm("r25") = b;
    register long r24 asm("r24") = c;
    register long r28 asm("r28");
    asm volatile(KOV_BLE
                 : "=r"(r28), "+r"(r20), "+r"(r26), "+r"(r25), "+r"(r24)
                 :
                 : "r21", "r22", "r23", KOV_BLE_CLOBBERS);
    return r28;
}

static inline long sys1(long n, long a)
{
    return sys3(n, a, 0, 0);
}

// Every register counts the same here, so five arguments are six with a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

#undef KOV_BLE
#undef KOV_BLE_CLOBBERS

} // namespace kov

#include "time32.h"
#include "sockets.h"
