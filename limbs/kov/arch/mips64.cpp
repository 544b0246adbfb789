// What is 64-bit MIPS's own beside its system calls (mips64.h): the process
// entry, as the 32-bit one (mips.cpp) but for the home area that n64 does
// not have: the stack goes to the scan in a0 as it is.
#ifdef KOV_FREESTANDING
asm(".text\n\t"
    ".globl __start\n\t"
    ".type __start, @function\n"
    "__start:\n\t"
    "move $a0, $sp\n\t"
    "j kov_parg");
#endif
