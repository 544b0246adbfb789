// What is 32-bit Arm's own beside its system calls (arm.h): the process
// entry, and the division helper that the EABI has the compiler call. No
// run time comes before them.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at sp and argv after it, with sp 16-byte aligned.
// Hand the stack to the scan; parg never returns. Naked, so the compiler
// marks the entry as Arm or Thumb code to match the build, and the two
// instructions are the same in Arm, Thumb-2 and Thumb-1 code (a bl reaches
// farther than a Thumb-1 b).
extern "C" [[gnu::naked, gnu::used]] void _start()
{
    asm("mov r0, sp\n\t"
        "bl kov_parg");
}

// Neither ARMv5TE nor every ARMv7-A divides in hardware: for n / d and
// n % d the compiler calls these EABI helpers. __aeabi_uidivmod hands back
// the quotient in r0 and the remainder in r1 (the two halves of a 64-bit
// result); GCC calls it for both. __aeabi_uidiv hands back the quotient
// alone; Clang calls it for n / d and works out n % d itself. The tool only
// ever divides a byte by ten, so counting subtractions is quick enough and
// the shortest code; d is never 0. The names are the EABI's; the link
// keeps only the one called.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" [[gnu::used]] unsigned long long __aeabi_uidivmod(unsigned n, unsigned d)
{
    unsigned q = 0;
    for (; n >= d; n -= d)
        q++;
    return static_cast<unsigned long long>(n) << 32 | q;
}

extern "C" [[gnu::used]] unsigned __aeabi_uidiv(unsigned n, unsigned d)
{
    unsigned q = 0;
    for (; n >= d; n -= d)
        q++;
    return q;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif
