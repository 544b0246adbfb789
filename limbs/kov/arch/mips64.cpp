// What is 64-bit MIPS's own beside its system calls (mips64.h): the process
// entry, the one both MIPS ABIs share, and the routines that make the calls
// (mips_common.h). In each, the instruction before "syscall" loads the
// number into v0 from where it still is when a kernel before 2.6.36 runs
// that instruction again to restart the call: from a3, the fourth argument,
// for kov_syscall3 (a call of three arguments leaves a3 to the kernel's
// flag, and the kernel puts the a3 it was given back for a restart); for
// kov_syscall6, from a word on the stack where it puts the seventh
// argument, since the kernel may change $10, where that one comes. movn, in
// the return's delay slot, negates the error number where a3 is set.
#include "mips_entry.h"

asm(".text\n\t"
    ".set push\n\t"
    ".set noreorder\n\t"
    ".globl kov_syscall3\n\t"
    ".type kov_syscall3, @function\n"
    "kov_syscall3:\n\t"
    "move $2, $7\n\t"
    "syscall\n\t"
    "dnegu $3, $2\n\t"
    "jr $31\n\t"
    "movn $2, $3, $7\n\t"
    ".globl kov_syscall6\n\t"
    ".type kov_syscall6, @function\n"
    "kov_syscall6:\n\t"
    "daddiu $sp, $sp, -16\n\t"
    "sd $10, 0($sp)\n\t"
    "ld $2, 0($sp)\n\t"
    "syscall\n\t"
    "daddiu $sp, $sp, 16\n\t"
    "dnegu $3, $2\n\t"
    "jr $31\n\t"
    "movn $2, $3, $7\n\t"
    ".set pop");
