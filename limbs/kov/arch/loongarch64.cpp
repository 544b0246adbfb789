// What is 64-bit LoongArch's own beside its system calls (loongarch64.h):
// the process entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at sp and argv after it, with sp 16-byte aligned.
// The code reaches its data relative to the pc, so no register needs setting
// first: the stack goes to the scan. parg never returns, and should it
// return to ra, which the kernel leaves 0, it faults.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "move $a0, $sp\n\t"
    "b kov_parg");
#endif
