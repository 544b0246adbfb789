// The system calls as the proofs see them, found in place of limbs/kov/sys.h
// (the harnesses are preprocessed with -I-, so that "sys.h" is looked for
// here first): declared alone, with no instruction and no processor, and
// defined by each harness as the kernel of its property, for the calls its
// unit makes. The layer below them, the processors' system calls and the
// kernel, is outside every proof.
#pragma once

namespace kov {

enum : long { eintr = 4, nr_close = 3, sock_dgram = 2 };

void sys_write(int fd, const void *buf, unsigned long len);
long sys1(long n, long a);
long sys_socket(long family, long type, long protocol);
long sys_connect(long fd, const void *addr, long addr_len);
long sys_sendto(long fd, const void *buf, long len, long flags, const void *addr,
                long addr_len);
long sys_recvfrom(long fd, void *buf, long len, long flags);
long sys_ppoll(void *fds, long count, long *left);
long sys_clock_gettime(long clock, long *now);

} // namespace kov
