// Runs a command with some of the kernel's system calls failing, as a
// kernel built without them or before them fails them: a seccomp filter
// that answers the calls named with an error number and lets every other
// call through, the command's children included.
//   kov_deny ARCH ERRNO NR[,NR...] COMMAND [ARG...]
// ARCH is the audit architecture whose numbers NR are (0x40000003 for
// 32-bit x86: the same number means another call in another one), ERRNO
// the error they fail with (38 for ENOSYS).
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: kov_deny ARCH ERRNO NR[,NR...] COMMAND [ARG...]\n");
        return 2;
    }
    auto arch = static_cast<unsigned>(std::stoul(argv[1], nullptr, 0));
    auto error = static_cast<unsigned>(std::stoul(argv[2], nullptr, 0));
    std::vector<unsigned> numbers;
    for (std::string list = argv[3]; !list.empty();) {
        size_t comma = list.find(',');
        numbers.push_back(static_cast<unsigned>(std::stoul(list.substr(0, comma), nullptr, 0)));
        list = comma == std::string::npos ? "" : list.substr(comma + 1);
    }
    // Another architecture's calls all go through; each number named jumps
    // to the one error return at the end.
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (size_t i = 0; i < numbers.size(); i++) {
        auto to_error = static_cast<unsigned char>(numbers.size() - i);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, numbers[i], to_error, 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)));
    sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("kov_deny: seccomp");
        return 125;
    }
    execvp(argv[4], argv + 4);
    std::perror("kov_deny: exec");
    return 127;
}
