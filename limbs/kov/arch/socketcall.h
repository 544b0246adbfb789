// The socket calls the exchange makes, where Linux before 4.3 has no direct
// socket, connect, sendto or recvfrom calls but only the socketcall
// multiplexer: 32-bit x86 (also for 32-bit programs on an x86-64 kernel)
// and IBM Z. The direct calls come first; once socket has failed with
// ENOSYS, every socket call goes through socketcall, its arguments in a
// block of longs. The processor's header gives nr_socketcall, the direct
// calls' numbers, its ENOSYS and sys_args, a call with its six arguments
// in such a block; included by it only.
#pragma once

namespace kov {

// Set once socket has failed with ENOSYS.
inline bool via_socketcall;

// socketcall's first argument, the call it makes (linux/net.h).
enum : long { socketcall_socket = 1, socketcall_connect = 3,
              socketcall_sendto = 11, socketcall_recvfrom = 12 };

// The call numbered direct, or socketcall's call numbered call, with the
// arguments in args: the block socketcall takes.
static long socket_call(long direct, long call, const long (&args)[6])
{
    if (!via_socketcall)
        return sys_args(direct, args);
    return sys3(nr_socketcall, call, reinterpret_cast<long>(args), 0);
}

static inline long sys_socket(long family, long type, long protocol)
{
    const long args[6] = {family, type, protocol};
    long fd = socket_call(nr_socket, socketcall_socket, args);
    if (fd != -enosys)
        return fd;
    via_socketcall = true;
    return socket_call(nr_socket, socketcall_socket, args);
}

static inline long sys_connect(long fd, const void *addr, long addr_len)
{
    const long args[6] = {fd, reinterpret_cast<long>(addr), addr_len};
    return socket_call(nr_connect, socketcall_connect, args);
}

static inline long sys_sendto(long fd, const void *buf, long len, long flags,
                              const void *addr, long addr_len)
{
    const long args[6] = {fd, reinterpret_cast<long>(buf), len, flags,
                          reinterpret_cast<long>(addr), addr_len};
    return socket_call(nr_sendto, socketcall_sendto, args);
}

static inline long sys_recvfrom(long fd, void *buf, long len, long flags)
{
    const long args[6] = {fd, reinterpret_cast<long>(buf), len, flags};
    return socket_call(nr_recvfrom, socketcall_recvfrom, args);
}

} // namespace kov
