// What is PA-RISC's own beside its system calls (hppa.h): the process
// entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The stack grows upward. The kernel leaves argv in r24 and argc in r25,
// and in memory argc in the word just before argv, as on every processor:
// the stack that the scan takes is r24 - 4, in r26, its first argument.
// The compiled code reaches its data from dp (r27), which the entry sets
// to $global$. sp moves up by 64 bytes, the frame marker and argument
// slots that a callee writes below sp. parg never returns: a branch, with
// a nop in its delay slot.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    "_start:\n\t"
    "ldil L%$global$, %dp\n\t"
    "ldo R%$global$(%dp), %dp\n\t"
    "ldo -4(%r24), %r26\n\t"
    "ldo 64(%sp), %sp\n\t"
    "b kov_parg\n\t"
    "nop");
#endif
