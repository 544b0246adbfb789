// What is Alpha's own beside its system calls (alpha.h): the process entry.
// No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at sp ($30) and argv after it. Compiled code
// reaches its data through gp ($29), and each function sets its own gp
// from pv ($27), the address it was called at: the entry sets gp from its
// own address (br, ldgp) and calls the scan through pv (jsr's macro loads
// it), with the stack in a0 ($16). parg never returns; should it, the
// return runs into a halt.
asm(".text\n\t"
    ".globl _start\n\t"
    ".type _start, @function\n"
    ".ent _start\n"
    "_start:\n\t"
    "br $29, 1f\n"
    "1:\n\t"
    "ldgp $29, 0($29)\n\t"
    "mov $30, $16\n\t"
    "jsr $26, kov_parg\n\t"
    "call_pal 0\n\t"
    ".end _start");
#endif
