// The socket calls the exchange makes, as the direct calls they are on
// every processor but 32-bit x86 and IBM Z (socketcall.h). Included by the
// processors' headers only.
#pragma once

namespace kov {

static inline long sys_socket(long family, long type, long protocol)
{
    return sys3(nr_socket, family, type, protocol);
}

static inline long sys_connect(long fd, const void *addr, long addr_len)
{
    return sys3(nr_connect, fd, reinterpret_cast<long>(addr), addr_len);
}

static inline long sys_sendto(long fd, const void *buf, long len, long flags,
                              const void *addr, long addr_len)
{
    return sys6(nr_sendto, fd, reinterpret_cast<long>(buf), len, flags,
                reinterpret_cast<long>(addr), addr_len);
}

static inline long sys_recvfrom(long fd, void *buf, long len, long flags)
{
    return sys6(nr_recvfrom, fd, reinterpret_cast<long>(buf), len, flags, 0, 0);
}

} // namespace kov
