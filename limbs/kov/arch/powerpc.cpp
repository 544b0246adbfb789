// What is 32-bit POWER's own beside its system calls (powerpc.h): the
// process entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at r1, the stack pointer, and argv after it. The
// code is not position-independent and reaches its data by absolute
// addresses, small data too (not through r13), so no register needs
// setting first. The stack goes to the scan in r3, sp is 16-byte aligned
// and a 16-byte frame with a back chain of 0 is made below it, so that a
// backtrace ends here. parg never returns: a branch, not a call.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "mr 3, 1\n\t"
    "clrrwi 1, 1, 4\n\t"
    "li 0, 0\n\t"
    "stwu 0, -16(1)\n\t"
    "b kov_parg");
#endif
