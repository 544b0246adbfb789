// The server text, for every text of 0 to KOV_TEXT bytes: no read outside
// the text and its NUL, no write outside ns_ip and sa6, an end, and the
// address written only where the reading says: an IPv6 server into sa6
// alone, ns_ip as it was, sa6's port 53 and its flow label as it was; an
// IPv4 one into ns_ip, sa6's family 0 and the rest of it as it was but for
// the 16 address bytes that the IPv6 reading may have begun to fill. The
// text is a heap object of exactly its bytes and the NUL, so that a read
// past the NUL is a read outside it. Bounded: every loop is unwound as far
// as a text of KOV_TEXT bytes takes it, and the unwinding is checked.
#include "kov.h"

extern "C" void *malloc(decltype(sizeof 0) size);

namespace kov {

unsigned char ns_ip[sizeof ns_ip];
unsigned char sa6[sizeof sa6];

} // namespace kov

#include "server.cpp"

// The bytes of sa6 from "from" up to "to" are as they were.
static bool kept(const unsigned char *before, unsigned long from, unsigned long to)
{
    for (unsigned long i = from; i < to; i++)
        if (kov::sa6[i] != before[i])
            return false;
    return true;
}

int main()
{
    unsigned long length;
    __CPROVER_assume(length <= KOV_TEXT);
    char *text = static_cast<char *>(malloc(length + 1));
    __CPROVER_assume(text != nullptr);
    for (unsigned long i = 0; i < length; i++)
        __CPROVER_assume(text[i] != 0);
    text[length] = 0;

    unsigned char ns_ip[sizeof kov::ns_ip], sa6[sizeof kov::sa6];
    for (unsigned long i = 0; i < sizeof sa6; i++)
        sa6[i] = kov::sa6[i];
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        ns_ip[i] = kov::ns_ip[i];

    if (!kov::parse_ns(text))
        return 0; // refused: the tool ends with its usage
    unsigned short family = kov::family_of(kov::sa6);
    if (family == kov::af_inet6) {
        for (unsigned long i = 0; i < sizeof ns_ip; i++)
            __CPROVER_assert(kov::ns_ip[i] == ns_ip[i], "an IPv6 server leaves ns_ip");
        __CPROVER_assert(kov::sa6[2] == 0 && kov::sa6[3] == 53, "an IPv6 server's port is 53");
        __CPROVER_assert(kept(sa6, 4, 8), "an IPv6 server's flow label is kept");
    } else {
        __CPROVER_assert(family == 0, "an IPv4 server's sa6 has the family 0");
        __CPROVER_assert(kept(sa6, 2, 8) && kept(sa6, 24, 28),
                         "an IPv4 server leaves sa6 but for its address bytes");
    }
}
