// The system calls as the proofs see them, found in place of limbs/kov/sys.h
// (the harnesses are preprocessed with -I-, so that "sys.h" is looked for
// here first): declared alone, with no instruction and no processor, and
// defined by each harness as the kernel of its property, for the calls its
// unit makes. The layer below them, the processors' system calls and the
// kernel, is outside every proof.
#pragma once

namespace kov {

enum : long { eintr = 4, nr_close = 3, sock_dgram = 2 };

// A field of a struct timespec as the processor layer gives it: long long
// where the kernel's is two 64-bit fields (time64.h: the 64-bit processors
// and x32), long where it is two native longs (time32.h); the harness is
// built with each.
typedef KOV_TIME_FIELD time_field; // (CBMC reads no alias declaration)

void sys_write(int fd, const void *buf, unsigned long len);
long sys1(long n, long a);
long sys_socket(long family, long type, long protocol);
long sys_connect(long fd, const void *addr, long addr_len);
long sys_sendto(long fd, const void *buf, long len, long flags, const void *addr,
                long addr_len);
long sys_recvfrom(long fd, void *buf, long len, long flags);
long sys_ppoll(void *fds, long count, time_field *left);
long sys_clock_gettime(long clock, time_field *now);

} // namespace kov
