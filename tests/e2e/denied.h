// The calls that a kernel may lack, by number, for each processor whose
// tool falls back from them and whose tool this machine's kernel runs
// itself: a seccomp filter (kov_deny) then fails them as such a kernel
// does. Under an emulator the filter would see the emulator's calls.
#pragma once

#include <string>
#include <vector>

#include "support.h"

// A processor's audit architecture (the filter's), its ENOSYS and its own
// numbers (asm/unistd_32.h).
struct Numbers {
    const char *uname;
    const char *arch;
    const char *enosys;
    const char *clock32; // clock_gettime
    const char *time32;  // clock_gettime, ppoll
    const char *time64;  // clock_gettime64, ppoll_time64
    const char *sockets; // socket, connect, sendto, recvfrom
};

inline const Numbers numbers[] = {
    {"i686", "0x40000003", "38", "265", "265,309", "403,414", "359,362,369,371"},
};

// This run's processor's numbers, or nullptr where there is nothing to show.
inline const Numbers *numbers_here()
{
    for (const Numbers &n : numbers)
        if (target().uname == n.uname && !emulated())
            return &n;
    return nullptr;
}

// cmd with the calls numbered in calls failing with error.
inline std::vector<std::string> denying(const Numbers &n, const std::string &calls,
                                        const char *error, std::vector<std::string> cmd)
{
    cmd.insert(cmd.begin(), {KOV_DENY, n.arch, error, calls});
    return cmd;
}
