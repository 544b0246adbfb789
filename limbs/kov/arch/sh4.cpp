// What is SuperH's own beside its system calls (sh4.h): the process entry.
// No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at r15, the stack pointer, and argv after it. Hand
// the stack to the scan in r4 and jump to it through r0, loaded from the
// word after the jump (a bra reaches only 4 KiB). parg never returns.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "mov r15, r4\n\t"
    "mov.l 1f, r0\n\t"
    "jmp @r0\n\t"
    "nop\n\t"
    ".balign 4\n"
    "1:\n\t"
    ".long kov_parg");
#endif
