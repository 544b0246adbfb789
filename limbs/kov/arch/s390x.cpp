// What is IBM Z's own beside its system calls (s390x.h): the process entry.
// No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at r15, the stack pointer, and argv after it. Hand
// the stack to the scan in r2, below it the 160-byte save area that every
// caller leaves its callee, with a back chain of 0 so that a backtrace
// ends here. parg never returns: a jump, not a call.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "lgr %r2, %r15\n\t"
    "aghi %r15, -160\n\t"
    "xc 0(8,%r15), 0(%r15)\n\t"
    "jg kov_parg");
#endif
