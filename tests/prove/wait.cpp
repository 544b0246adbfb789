// The wait for the reply, for every run of the kernel's answers: every time
// left that ppoll is given is a timespec that the kernel takes (seconds and
// nanoseconds not negative, nanoseconds below a second), never more than
// the time left that the call before was given, and a wait that ends with
// no reply ends 5 s or more after it began, on the clock that the tool
// reads, unless a call failed. The kernel here: a
// CLOCK_MONOTONIC that never goes back, that the process may be stopped
// for, and whose seconds are those Linux gives (max_clock_seconds: on a
// processor whose timespec is two 32-bit longs, 68 years of uptime);
// a ppoll that comes back at once, when a datagram is there, when a signal
// breaks it off (the time left counted down by at most the time it waited,
// or not counted down at all, as an emulator's may), or when its time has
// run out, or that fails. For any number of signals: the invariant and
// measure of the wait's loop are in wait.json.
#include "kov.h"
#include "sys.h" // the model's, tests/prove/model/sys.h

namespace kov {
unsigned char sa[sizeof sa];
unsigned char sa6[sizeof sa6];
unsigned char ns_ip[sizeof ns_ip];
unsigned char pkt[sizeof pkt];
unsigned char rpkt[sizeof rpkt];
} // namespace kov

enum : long { second = 1000000000 };

// The clock's seconds as Linux gives them: a 64-bit kernel's time holds
// 9223372036 s; in a field of 32 bits, the readings that leave room for the
// 5 s to be added.
static const long long max_clock_seconds =
    sizeof(kov::time_field) == 8 ? 9223372036LL : 0x7FFFFFFFLL - 6;

// The kernel's clock, seconds and nanoseconds, where it stands.
static kov::time_field clock_now[2];
static bool failed; // a call failed, which ends the wait at once
static kov::time_field given[2]; // the time left that the last ppoll was given
static bool called;
static kov::time_field start[2]; // the clock when the wait began
static kov::time_field reading[2]; // the clock as the tool last read it

static bool valid(const kov::time_field *time)
{
    return time[0] >= 0 && time[1] >= 0 && time[1] < second;
}

// a <= b, for two valid times
static bool not_after(const kov::time_field *a, const kov::time_field *b)
{
    return a[0] < b[0] || (a[0] == b[0] && a[1] <= b[1]);
}

// The clock goes on by a time of at most "at_most" (none: any time), as it
// may while the process is stopped or runs; the time waited is returned.
static void clock_goes_on(kov::time_field *waited, const kov::time_field *at_most)
{
    kov::time_field seconds, nanoseconds;
    __CPROVER_assume(seconds >= 0 && nanoseconds >= 0 && nanoseconds < second);
    waited[0] = seconds;
    waited[1] = nanoseconds;
    if (at_most != nullptr)
        __CPROVER_assume(not_after(waited, at_most));
    long long max_seconds = max_clock_seconds;
    __CPROVER_assume(seconds <= max_seconds - clock_now[0]);
    clock_now[0] += seconds;
    clock_now[1] += nanoseconds;
    if (clock_now[1] >= second) {
        clock_now[1] -= second;
        clock_now[0]++;
    }
    __CPROVER_assume(clock_now[0] <= max_seconds);
}

namespace kov {

long sys_ppoll(void *, long count, time_field *left)
{
    __CPROVER_assert(count == 1, "ppoll waits on the one socket");
    __CPROVER_assert(valid(left), "the time left is a timespec that the kernel takes");
    __CPROVER_assert(!called || not_after(left, given), "the time left is never more than before");
    called = true;
    given[0] = left[0];
    given[1] = left[1];
    time_field stopped[2], waited[2];
    clock_goes_on(stopped, nullptr); // stopped before, and restarted by the kernel
    clock_goes_on(waited, left);
    long ready;
    if (ready > 0)
        return 1; // a datagram, at any moment of the wait
    if (ready == -eintr) {
        // counted down by at most the time waited, or not at all
        time_field after[2];
        __CPROVER_assume(valid(after) && not_after(after, left));
        time_field counted[2] = {left[0] - after[0], left[1] - after[1]};
        if (counted[1] < 0) {
            counted[1] += second;
            counted[0]--;
        }
        __CPROVER_assume(not_after(counted, waited));
        left[0] = after[0];
        left[1] = after[1];
        return -eintr;
    }
    if (ready == 0) {
        __CPROVER_assume(waited[0] == left[0] && waited[1] == left[1]);
        return 0; // the time has run out
    }
    __CPROVER_assume(ready < 0 && ready >= -4095);
    failed = true;
    return ready;
}

long sys_clock_gettime(long clock, time_field *now)
{
    __CPROVER_assert(clock == 1, "the clock read is CLOCK_MONOTONIC");
    time_field between[2];
    clock_goes_on(between, nullptr);
    bool fails;
    if (fails) {
        failed = true;
        return -22;
    }
    now[0] = reading[0] = clock_now[0];
    now[1] = reading[1] = clock_now[1];
    return 0;
}

long sys_socket(long, long, long);
long sys_connect(long, const void *, long);
long sys_sendto(long, const void *, long, long, const void *, long);
long sys_recvfrom(long, void *, long, long);
long sys1(long, long);

} // namespace kov

#include "exchange.cpp"

int main()
{
    __CPROVER_assume(valid(start) && start[0] <= max_clock_seconds);
    clock_now[0] = start[0];
    clock_now[1] = start[1];
    called = failed = false; // (the contracts' instrumentation makes every global free)
    long fd;
    __CPROVER_assume(fd >= 0 && fd < 0x7FFFFFFF);
    if (kov::wait_for_reply(fd) || failed)
        return 0;
    kov::time_field five_seconds_on[2] = {start[0] + kov::wait_seconds, start[1]};
    __CPROVER_assert(not_after(five_seconds_on, clock_now), "no wait ends before 5 s");
}
