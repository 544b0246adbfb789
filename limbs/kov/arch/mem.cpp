// memset and memcpy for the tool: where a processor has no short inline
// sequence for a fixed-size copy or fill, the compiler calls these even in
// freestanding code. Unused ones are dropped by the link.
#ifdef KOV_FREESTANDING
// Plain loops. At -Oz GCC leaves them loops; should it ever make one a call
// to the routine itself, every run on the processors that call these (the
// 32-bit Arm, RISC-V and MIPS ones) would loop for ever and the test suite
// would fail.
extern "C" [[gnu::used]] void *memset(void *to, int byte, unsigned long len)
{
    auto *p = static_cast<unsigned char *>(to);
    for (unsigned long i = 0; i < len; i++)
        p[i] = static_cast<unsigned char>(byte);
    return to;
}

extern "C" [[gnu::used]] void *memcpy(void *to, const void *from, unsigned long len)
{
    auto *p = static_cast<unsigned char *>(to);
    const auto *q = static_cast<const unsigned char *>(from);
    for (unsigned long i = 0; i < len; i++)
        p[i] = q[i];
    return to;
}
#endif
