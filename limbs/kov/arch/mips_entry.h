// The process entry of both MIPS ABIs, o32 (mips.cpp) and n64 (mips64.cpp),
// which include it; no run time comes before it. __start is the entry the
// MIPS link looks for. The kernel leaves argc at sp and argv after it, with
// sp 16-byte aligned. The code is not position-independent and is built
// with no small data, so it never reaches anything through gp. The stack
// goes to the scan in a0; o32 then has every caller leave 16 bytes below
// sp for a0 to a3, which n64 does not. parg never returns: a jump, not a
// call.
#pragma once

#ifdef KOV_FREESTANDING
#if _MIPS_SIM == _ABIO32
#define KOV_HOME_AREA "addiu $sp, $sp, -16\n\t"
#else
#define KOV_HOME_AREA ""
#endif
asm(".text\n\t"
    ".globl __start\n\t"
    ".type __start, @function\n"
    "__start:\n\t"
    "move $a0, $sp\n\t" KOV_HOME_AREA
    "j kov_parg");
#undef KOV_HOME_AREA
#endif
