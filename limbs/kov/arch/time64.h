// The wait's two calls where the processor's struct timespec is already
// two 64-bit fields, as the shared code's two longs are on a 64-bit
// processor: ppoll and clock_gettime, called as they are. Included by the
// 64-bit processors' headers only.
#pragma once

namespace kov {

// ppoll on fds with the time left in left[2], counted down by the kernel; no
// signal mask.
static inline long sys_ppoll(void *fds, long count, long *left)
{
    return sys5(nr_ppoll, reinterpret_cast<long>(fds), count,
                reinterpret_cast<long>(left), 0, 0);
}

static inline long sys_clock_gettime(long clock, long *now)
{
    return sys3(nr_clock_gettime, clock, reinterpret_cast<long>(now), 0);
}

} // namespace kov
