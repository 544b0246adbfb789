// The wait's two calls on a 32-bit processor, whose ppoll and clock_gettime
// take a struct timespec of two 32-bit longs. A kernel built without them (no CONFIG_COMPAT_32BIT_TIME) fails them
// with ENOSYS and has only ppoll_time64 and clock_gettime64 (Linux 5.1 and
// later), whose struct has two 64-bit fields. The 32-bit calls come first
// all the same: some seccomp policies refuse the time64 ones or kill the
// process for them. The processor's header gives both pairs of numbers and
// its ENOSYS; included by it only.
#pragma once

namespace kov {

// A field of the struct timespec that the shared code hands these calls.
using time_field = long;

// Set once a 32-bit time call has failed with ENOSYS: from then on the run
// uses the time64 calls alone.
inline bool time64_only;

// The kernel's struct __kernel_timespec. Filled and read field by field, so
// that the byte order does not matter.
struct timespec64 {
    long long sec, nsec;
};

// ppoll on fds with the time left in left[2], counted down by the kernel; no
// signal mask.
static inline long sys_ppoll(void *fds, long count, time_field *left)
{
    if (!time64_only) {
        long ready = sys5(nr_ppoll, reinterpret_cast<long>(fds), count,
                          reinterpret_cast<long>(left), 0, 0);
        if (ready != -enosys)
            return ready;
        time64_only = true;
    }
    timespec64 left64 = {left[0], left[1]};
    long ready = sys5(nr_ppoll_time64, reinterpret_cast<long>(fds), count,
                      reinterpret_cast<long>(&left64), 0, 0);
    left[0] = static_cast<long>(left64.sec);
    left[1] = static_cast<long>(left64.nsec);
    return ready;
}

// The seconds of CLOCK_MONOTONIC fit a 32-bit long for 68 years of uptime.
static inline long sys_clock_gettime(long clock, time_field *now)
{
    if (!time64_only) {
        long got = sys3(nr_clock_gettime, clock, reinterpret_cast<long>(now), 0);
        if (got != -enosys)
            return got;
        time64_only = true;
    }
    timespec64 now64;
    long got = sys3(nr_clock_gettime64, clock, reinterpret_cast<long>(&now64), 0);
    if (got < 0)
        return got; // now64 holds nothing the kernel wrote
    now[0] = static_cast<long>(now64.sec);
    now[1] = static_cast<long>(now64.nsec);
    return got;
}

} // namespace kov
