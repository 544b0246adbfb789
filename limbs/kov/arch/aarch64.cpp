// What is AArch64's own beside its system calls (aarch64.h): the process
// entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at sp and argv after it, with sp 16-byte aligned.
// Clear the frame pointer and the link register, so that a backtrace ends
// here, and hand the stack to the scan. parg never returns: a branch, not a
// call, and should it return, it returns to address 0 and faults.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, %function\n"
    "_start:\n\t"
    "mov x29, #0\n\t"
    "mov x30, #0\n\t"
    "mov x0, sp\n\t"
    "and sp, x0, #-16\n\t"
    "b kov_parg");
#endif
