// What is 64-bit POWER's own beside its system calls (ppc64.h), for either
// byte order: the process entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at r1, the stack pointer, and argv after it. The
// compiled code reaches its data through the TOC pointer in r2, which the
// entry sets from the link-time address (the tool is linked below 2 GiB,
// not position-independent). Then the stack goes to the scan in r3, sp is
// 16-byte aligned and a 32-byte frame with a back chain of 0 is made below
// it, so that a backtrace ends here. parg never returns: a branch, not a
// call.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "lis 2, .TOC.@ha\n\t"
    "addi 2, 2, .TOC.@l\n\t"
    "mr 3, 1\n\t"
    "clrrdi 1, 1, 4\n\t"
    "li 0, 0\n\t"
    "stdu 0, -32(1)\n\t"
    "b kov_parg");
#endif
