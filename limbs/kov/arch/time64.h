// The wait's two calls where the processor's struct timespec is two 64-bit
// fields: ppoll and clock_gettime, called as they are. Included by the
// headers of the 64-bit processors and of x32, whose long is 32 bits but
// whose kernel's timespec is the 64-bit one all the same.
#pragma once

namespace kov {

// A field of the struct timespec that the shared code hands these calls.
using time_field = long long;

// ppoll on fds with the time left in left[2], counted down by the kernel; no
// signal mask.
static inline long sys_ppoll(void *fds, long count, time_field *left)
{
    return sys5(nr_ppoll, reinterpret_cast<long>(fds), count,
                reinterpret_cast<long>(left), 0, 0);
}

static inline long sys_clock_gettime(long clock, time_field *now)
{
    return sys3(nr_clock_gettime, clock, reinterpret_cast<long>(now), 0);
}

} // namespace kov
