// What is m68k's own beside its system calls (m68k.h): the process entry.
// No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at sp and argv after it. The scan takes the stack
// as its one argument, on the stack; sp goes through a0 so that what is
// pushed is sp before the push. parg never returns; should it, the return
// runs into an illegal instruction.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "move.l %sp, %a0\n\t"
    "move.l %a0, -(%sp)\n\t"
    "jsr kov_parg\n\t"
    "illegal");
#endif
