// What is 64-bit RISC-V's own beside its system calls (riscv64.h): the
// process entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at sp and argv after it, with sp 16-byte aligned.
// The link may turn an access near __global_pointer$ into one relative to
// gp, so gp is set first (with that turning-off kept off its own load).
// Then the stack goes to the scan; parg never returns, and should it return
// to ra, which the kernel leaves 0, it faults.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, %function\n"
    "_start:\n\t"
    ".option push\n\t"
    ".option norelax\n\t"
    "lla gp, __global_pointer$\n\t"
    ".option pop\n\t"
    "mv a0, sp\n\t"
    "j kov_parg");
#endif
