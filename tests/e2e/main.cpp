// The end-to-end runner's entry: each run of it, one test as ctest starts
// it, enters a network namespace of its own, where only loopback exists.
// So tests can run side by side (ctest -j), each with port 53 of every
// loopback address to itself, and nothing a test sends can leave.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool write_file(const char *path, const std::string &text)
{
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return whole;
}

// A new network namespace; for a user who may not make one, inside a new
// user namespace where that user is root (as unshare --map-root-user does).
bool enter_own_network(std::string &why)
{
    if (unshare(CLONE_NEWNET) == 0)
        return true;
    if (errno != EPERM) {
        why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        return false;
    }
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        why = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET): ") + std::strerror(errno);
        return false;
    }
    if (!write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        why = std::string("cannot map this user to root: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool loopback_up(std::string &why)
{
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq ifr{};
    std::strcpy(ifr.ifr_name, "lo");
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0 &&
              (ifr.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &ifr) == 0);
    if (!up)
        why = std::string("cannot bring lo up: ") + std::strerror(errno);
    if (fd >= 0)
        close(fd);
    return up;
}

} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // the build lists the tests; that runs none and needs no network
    if (!testing::GTEST_FLAG(list_tests)) {
        std::string why;
        if (!enter_own_network(why) || !loopback_up(why)) {
            std::fprintf(stderr, "kov_e2e: no network namespace of its own: %s\n", why.c_str());
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
