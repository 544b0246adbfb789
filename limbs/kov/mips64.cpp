// What is 64-bit MIPS's own beside its system calls (mips64.h): the process
// entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// __start is the entry the MIPS link looks for. The kernel leaves argc at
// sp and argv after it, with sp 16-byte aligned. The code is not
// position-independent and is built with no small data, so it never reaches
// anything through gp. n64 has no home area for arguments: the stack goes
// to the scan in a0 as it is. parg never returns: a jump, not a call.
asm(".text\n\t"
    ".globl __start\n\t"
    ".type __start, @function\n"
    "__start:\n\t"
    "move $a0, $sp\n\t"
    "j kov_parg");
#endif
