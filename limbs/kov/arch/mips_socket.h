// What both MIPS ABIs (o32 and n64) number their own way in the socket
// interface. Included by mips.h and mips64.h only.
#pragma once

namespace kov {

// SOCK_DGRAM is 1 on MIPS, not 2 (the toolchain's bits/socket_type.h).
enum : long { sock_dgram = 1 };

} // namespace kov
