// A seccomp filter under which the system calls named fail with an error
// number, as a kernel built without them or before them fails them: for the
// test runner kov_deny and for the kernels' test program, which installs it
// in a child just before it starts kov. It holds for the process and
// everything it starts.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <vector>

// The calls numbered in calls, of the audit architecture arch, fail with
// error; a call of another architecture (whose same number is another call)
// gets other_arch: SECCOMP_RET_ALLOW, or SECCOMP_RET_KILL_PROCESS where none
// should come. False when the kernel refuses the filter.
inline bool fail_calls(unsigned arch, const std::vector<unsigned> &calls, unsigned error,
                       unsigned other_arch)
{
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, other_arch),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (size_t i = 0; i < calls.size(); i++) {
        // each call named jumps to the last instruction, the error
        auto to_error = static_cast<unsigned char>(calls.size() - i);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], to_error, 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)));
    sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
