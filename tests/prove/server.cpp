// The server text, for every text of 0 to KOV_TEXT bytes: no read outside
// the text and its NUL, no write outside ns_ip and sa6, an end, and the address
// written only where the reading says: an IPv6 server into sa6 alone, its
// family, its port 53, its address and its zone, with ns_ip and the flow
// label as they were; an IPv4 one into ns_ip, with sa6's family 0 and the
// rest of sa6 as it was but for the 16 address bytes that the IPv6 reading
// may have begun to fill. The text ends an array with its NUL, so that a
// read past the NUL is a read outside the array (a text whose first NUL
// comes early is that shorter text). Bounded: every loop is unwound as far
// as a text of KOV_TEXT bytes takes it, and the unwinding is checked.
#include "kov.h"

// CBMC's C++ library has no body for it: the socket address's fields are
// copied byte by byte, as its C library copies them.
extern "C" void *__builtin_memcpy(void *to, const void *from, decltype(sizeof 0) size)
{
    unsigned char *bytes = static_cast<unsigned char *>(to);
    const unsigned char *source = static_cast<const unsigned char *>(from);
    for (decltype(sizeof 0) i = 0; i < size; i++)
        bytes[i] = source[i];
    return to;
}

namespace kov {

unsigned char ns_ip[sizeof ns_ip];
unsigned char sa6[sizeof sa6];

} // namespace kov

#include "server.cpp"

int main()
{
    static char texts[KOV_TEXT + 1];
    __CPROVER_havoc_object(texts);
    texts[KOV_TEXT] = 0;
    unsigned long length;
    __CPROVER_assume(length <= KOV_TEXT);
    const char *text = texts + KOV_TEXT - length;

    // what an earlier server argument left
    __CPROVER_havoc_object(kov::ns_ip);
    __CPROVER_havoc_object(kov::sa6);
    // but for the bytes that no reading writes, the port's first and the flow
    // label, 0 from the start
    __CPROVER_assume(kov::sa6[2] == 0 && kov::sa6[4] == 0 && kov::sa6[5] == 0 && kov::sa6[6] == 0 &&
                     kov::sa6[7] == 0);
    unsigned char ns_ip[sizeof kov::ns_ip], sa6[sizeof kov::sa6];
    for (unsigned long i = 0; i < sizeof sa6; i++)
        sa6[i] = kov::sa6[i];
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        ns_ip[i] = kov::ns_ip[i];

    if (!kov::parse_ns(text))
        return 0; // refused: the tool ends with its usage
    unsigned short family = kov::family_of(kov::sa6);
    bool ipv6 = family == kov::af_inet6;
    __CPROVER_assert(ipv6 || family == 0, "sa6's family is IPv6's or 0");
    __CPROVER_assert(!ipv6 || (kov::sa6[2] == 0 && kov::sa6[3] == 53), "an IPv6 server's port is 53");
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        __CPROVER_assert(!ipv6 || kov::ns_ip[i] == ns_ip[i], "an IPv6 server leaves ns_ip as it was");
    for (unsigned long i = 2; i < sizeof sa6; i++) {
        bool address = i >= 8 && i < 24;
        bool written = address || (ipv6 && (i < 4 || i >= 24)); // port, zone
        __CPROVER_assert(written || kov::sa6[i] == sa6[i], "sa6 is written only where the reading says");
    }
}
