// memset and memcpy for the tool: where a processor has no short inline
// sequence for a fixed-size copy or fill, the compiler calls these even in
// freestanding code. Unused ones are dropped by the link.
#ifdef KOV_FREESTANDING
// Kept as plain loops: otherwise the compiler may see each loop for what it
// is and make it a call to the routine itself.
#define KOV_PLAIN_LOOP gnu::optimize("no-tree-loop-distribute-patterns")

extern "C" [[gnu::used, KOV_PLAIN_LOOP]] void *memset(void *to, int byte, unsigned long len)
{
    auto *p = static_cast<unsigned char *>(to);
    for (unsigned long i = 0; i < len; i++)
        p[i] = static_cast<unsigned char>(byte);
    return to;
}

extern "C" [[gnu::used, KOV_PLAIN_LOOP]] void *memcpy(void *to, const void *from,
                                                       unsigned long len)
{
    auto *p = static_cast<unsigned char *>(to);
    const auto *q = static_cast<const unsigned char *>(from);
    for (unsigned long i = 0; i < len; i++)
        p[i] = q[i];
    return to;
}
#endif
