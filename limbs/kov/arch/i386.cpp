// What is 32-bit x86's own beside its system calls (i386.h): the process
// entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at the stack pointer and argv after it. Clear the
// frame pointer and call the scan with the stack as its one argument, on
// the stack, which is 16-byte aligned at the call as the ABI asks.
extern "C" [[gnu::naked, gnu::used]] void _start()
{
    asm("xor %ebp, %ebp\n\t"
        "mov %esp, %eax\n\t"
        "and $-16, %esp\n\t"
        "sub $12, %esp\n\t"
        "push %eax\n\t"
        "call kov_parg\n\t"
        "hlt"); // parg never returns; should it, this faults
}
#endif
