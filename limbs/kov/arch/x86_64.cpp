// What is x86_64's own beside its system calls (x86_64.h): the process
// entry. No run time comes before it.
#ifdef KOV_FREESTANDING
// The kernel leaves argc at the stack pointer and argv after it. Clear the
// frame pointer, hand the stack to the scan and call it with the stack
// 16-byte aligned.
extern "C" [[gnu::naked, gnu::used]] void _start()
{
    asm("xor %ebp, %ebp\n\t"
        "mov %rsp, %rdi\n\t"
        "and $-16, %rsp\n\t"
        "call kov_parg\n\t"
        "hlt"); // parg never returns; should it, this faults
}
#endif
