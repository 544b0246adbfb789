// What the 64-bit POWER unit (ppc64.h: ppc64el and ppc64, ELFv2) and the
// 32-bit one (powerpc.h) share: the system calls and the numbers of the
// ones the tool makes, the same in both tables (asm/unistd_32.h and
// asm/unistd_64.h). "sc" with the number in r0, the arguments in r3 to r8,
// the result in r3. A failure is flagged in CR0.SO with a positive error
// number in r3: the wrapper negates it, so the shared code sees -4095 to -1
// as on every processor. The kernel may change r0, r4 to r12, ctr, xer and
// the condition fields cr0, cr1 and cr5 to cr7. The registers are as wide as
// a long on both. Included by ppc64.h and powerpc.h only.
#pragma once

namespace kov {

enum : long { nr_exit = 1, nr_write = 4, nr_close = 6, nr_clock_gettime = 246,
              nr_ppoll = 281, nr_socket = 326, nr_connect = 328, nr_sendto = 335,
              nr_recvfrom = 337 };
enum : long { sock_dgram = 2 };

// The registers that no argument is in are clobbered all the same.
#define KOV_SC "sc\n\tbns+ 1f\n\tneg %1, %1\n1:"
#define KOV_SC_CLOBBERS "r9", "r10", "r11", "r12", "ctr", "xer", "cr0", "cr1", "cr5", \
                        "cr6", "cr7", "memory"

static inline long sys1(long n, long a)
{
    register long r0 asm("r0") = n;
    register long r3 asm("r3") = a;
    asm volatile(KOV_SC
                 : "+r"(r0), "+r"(r3)
                 :
                 : "r4", "r5", "r6", "r7", "r8", KOV_SC_CLOBBERS);
    return r3;
}

static inline long sys3(long n, long a, long b, long c)
{
    register long r0 asm("r0") = n;
    register long r3 asm("r3") = a;
    register long r4 asm("r4") = b;
    register long r5 asm("r5") = c;
    asm volatile(KOV_SC
                 : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5)
                 :
                 : "r6", "r7", "r8", KOV_SC_CLOBBERS);
    return r3;
}

static inline long sys6(long n, long a, long b, long c, long d, long e, long f)
{
    register long r0 asm("r0") = n;
    register long r3 asm("r3") = a;
    register long r4 asm("r4") = b;
    register long r5 asm("r5") = c;
    register long r6 asm("r6") = d;
    register long r7 asm("r7") = e;
    register long r8 asm("r8") = f;
    asm volatile(KOV_SC
                 : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5), "+r"(r6), "+r"(r7), "+r"(r8)
                 :
                 : KOV_SC_CLOBBERS);
    return r3;
}

// One call takes five: the sixth register is clobbered, so it may as well
// carry a 0.
static inline long sys5(long n, long a, long b, long c, long d, long e)
{
    return sys6(n, a, b, c, d, e, 0);
}

#undef KOV_SC
#undef KOV_SC_CLOBBERS

} // namespace kov
