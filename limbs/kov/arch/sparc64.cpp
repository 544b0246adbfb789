// What is 64-bit SPARC's own beside its system calls (sparc64.h): the
// process entry and the routine that makes the calls. No run time comes
// before them.
//
// The stack pointer is biased: a frame is 2047 bytes above sp. The kernel
// leaves argc after the frame's 128-byte register save area, at sp + 2047 +
// 128, and argv after it. The entry hands that to the scan in o0; below it
// sp moves down by the 48 bytes where a callee may store its six
// arguments, which would otherwise be argc and argv. A frame pointer of 0
// ends a backtrace here. parg never returns: the call's delay slot is a
// nop.
//
// kov_syscall is a leaf that keeps the caller's window: its seventh
// argument, the number, is in the caller's frame after those 48 bytes, at
// sp + 2047 + 176. The annulled branch runs the negation in its delay slot
// only when the carry is set.
asm(".text\n\t"
#ifdef KOV_FREESTANDING
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "mov %g0, %fp\n\t"
    "add %sp, 2175, %o0\n\t"
    "sub %sp, 48, %sp\n\t"
    "call kov_parg\n\t"
    "nop\n\t"
#endif
    ".globl kov_syscall\n\t"
    ".type kov_syscall, @function\n"
    "kov_syscall:\n\t"
    "ldx [%sp + 2223], %g1\n\t"
    "ta 0x6d\n\t"
    "bcs,a,pn %xcc, 1f\n\t"
    "sub %g0, %o0, %o0\n"
    "1:\n\t"
    "retl\n\t"
    "nop");
