// Runs a command with some of the kernel's system calls failing, as a
// kernel built without them or before them fails them: a seccomp filter
// that answers the calls named with an error number and lets every other
// call through, the command's children included.
//   kov_deny ARCH ERRNO NR[,NR...] COMMAND [ARG...]
// ARCH is the audit architecture whose numbers NR are (0x40000003 for
// 32-bit x86: the same number means another call in another one), ERRNO
// the error they fail with (38 for ENOSYS).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "seccomp.h"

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
    // another architecture's calls all go through
    if (!fail_calls(arch, numbers, error, SECCOMP_RET_ALLOW)) {
        std::perror("kov_deny: seccomp");
        return 125;
    }
    execvp(argv[4], argv + 4);
    std::perror("kov_deny: exec");
    return 127;
}
