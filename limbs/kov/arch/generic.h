// The system-call numbers of Linux's generic table (asm-generic/unistd.h),
// which the newer processors share instead of a table of their own: arm64,
// riscv64 and loongarch64 here. Included by their headers only.
#pragma once

namespace kov {

enum : long { nr_close = 57, nr_write = 64, nr_exit = 93, nr_socket = 198,
              nr_connect = 203, nr_sendto = 206, nr_recvfrom = 207,
              nr_clock_gettime = 113, nr_ppoll = 73 };

} // namespace kov
