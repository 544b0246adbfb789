// What is 32-bit MIPS's own beside its system calls (mips.h): the process
// entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// __start is the entry the MIPS link looks for. The kernel leaves argc at
// sp and argv after it, with sp 16-byte aligned. The code is not
// position-independent and is built with no small data, so it never reaches
// anything through gp. The stack goes to the scan in a0, with the 16 bytes
// that o32 has every caller leave for a0 to a3 below it. parg never
// returns: a jump, not a call.
asm(".text\n\t"
    ".globl __start\n\t"
    ".type __start, @function\n"
    "__start:\n\t"
    "move $a0, $sp\n\t"
    "addiu $sp, $sp, -16\n\t"
    "j kov_parg");
#endif
