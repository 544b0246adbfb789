// The server text after "@": an IPv4 address into ns_ip, or an IPv6 one
// straight into its socket address, sa6. The same on every processor.
#include "kov.h"

namespace kov {

// Never fails and never reads past the NUL: each octet is its figures
// modulo 256, anything else stops the parse and leaves the rest 0. Returns
// where the parse stopped.
const char *parse_ipv4(const char *text)
{
    for (unsigned long i = 0; i < sizeof ns_ip; i++) {
        unsigned char value = 0;
        while (*text >= '0' && *text <= '9')
            value = static_cast<unsigned char>(value * 10 + (*text++ - '0'));
        ns_ip[i] = value;
        if (*text == '.')
            text++;
    }
    return text;
}

// An IPv6 server is read straight into its socket address: the 16 bytes
// of the address at offset 8 of sa6, the zone at offset 24.
static unsigned char *const ip6 = sa6 + 8;

// A dotted quad as the last 32 bits of an IPv6 address, into ip6 at
// "at", read strictly: four numbers of 0 to 255 without leading zeros.
// Returns where it ends, or 0.
static const char *ipv6_tail(const char *p, unsigned long at)
{
    for (unsigned long i = 0; i < 4; i++) {
        if (i > 0 && *p++ != '.')
            return nullptr;
        const char *first = p;
        unsigned value = 0;
        for (unsigned figure; (figure = static_cast<unsigned>(*p - '0')) < 10; p++)
            if ((value = value * 10 + figure) > 255)
                return nullptr;
        if (p == first || (*first == '0' && p - first > 1))
            return nullptr; // no figure, or a leading zero
        ip6[at + i] = static_cast<unsigned char>(value);
    }
    return p;
}

// An IPv6 address in any standard text form into ip6: up to eight
// groups of 1 to 4 hexadecimal figures, one "::" for a run of one or more
// zero groups, the last 32 bits optionally a dotted quad. Returns where the
// address ends, or 0 when the text does not begin with one. One loop over
// the characters, kept whole: split into helpers it costs the arm64 binary
// the bytes it may not grow by.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
static const char *parse_ipv6(const char *p)
{
    __builtin_memset(ip6, 0, 16); // what no group is written to stays 0
    unsigned long len = 0;  // bytes of ip6 written
    unsigned long gap = 17; // where "::" stands; 17 while there is none
    if (p[0] == ':' && p[1] == ':') {
        gap = 0;
        p += 2;
    }
    for (;;) {
        const char *group = p;
        unsigned value = 0;
        for (;; p++) {
            // a byte past 127, whether char is signed or not, gives a
            // value far above 15
            unsigned v = static_cast<unsigned>(*p - '0');
            if (v > 9) { // not a decimal figure: a letter from a to f, any case
                v = static_cast<unsigned>((*p | 0x20) - 'a' + 10);
                if (v - 10 > 5)
                    break;
            }
            if (p - group == 4)
                return nullptr; // a fifth figure
            value = value << 4 | v;
        }
        if (p == group) {
            if (gap != len)
                return nullptr; // ":" that neither ends a group nor is "::"
            break;              // the end, right after "::"
        }
        if (*p == '.') {
            if (len > 12 || (p = ipv6_tail(group, len)) == nullptr)
                return nullptr;
            len += 4;
            break; // the dotted quad ends every address
        }
        if (len == 16)
            return nullptr; // a ninth group
        ip6[len++] = static_cast<unsigned char>(value >> 8);
        ip6[len++] = static_cast<unsigned char>(value);
        if (*p != ':')
            break;
        if (*++p == ':') {
            if (gap != 17)
                return nullptr; // a second "::"
            gap = len;
            p++;
        }
    }
    if ((gap == 17) != (len == 16))
        return nullptr; // short of eight groups, or "::" beside eight
    // What follows "::" moves to the end, and zeros take its place; without
    // "::" nothing moves.
    unsigned long run = 16 - len;
    for (unsigned long i = len; i-- > gap;) {
        ip6[i + run] = ip6[i];
        ip6[i] = 0;
    }
    return p;
}

// An IPv6 server text, bare or in brackets, with the zone (a decimal
// interface index after "%") that a link-local address must have and any
// other must not, into sa6. False when it is not one.
static bool read_ipv6_server(const char *text)
{
    bool bracket = *text == '[';
    const char *p = parse_ipv6(text + (bracket ? 1 : 0));
    if (p == nullptr)
        return false;
    unsigned long long zone = 0; // 64 bits even where a long is 32
    if (*p == '%') {
        // a byte below '0' wraps round to a figure far above 9
        for (unsigned long figure;
             (figure = static_cast<unsigned long>(static_cast<unsigned char>(*++p)) - '0') < 10;)
            if ((zone = zone * 10 + figure) >> 32 != 0)
                return false; // past the 32 bits of sin6_scope_id
        if (zone == 0)
            return false; // no interface
    }
    if (bracket && *p++ != ']')
        return false;
    bool link_local = (ip6[0] << 8 | ip6[1]) >> 6 == 0xFE80 >> 6; // fe80::/10
    if (*p != 0 || link_local != (zone != 0))
        return false;
    // sin6_family, sin6_port 53 in network order, sin6_flowinfo 0,
    // sin6_scope_id in host order
    put_family(sa6, af_inet6);
    sa6[3] = 53;
    unsigned scope_id = static_cast<unsigned>(zone);
    __builtin_memcpy(sa6 + 24, &scope_id, sizeof scope_id);
    return true;
}

// The text after "@". Text with a ":" is an IPv6 server, or else refused
// unless a dotted quad comes before the first ":" ("192.0.2.1:5353" is
// 192.0.2.1, as it always was). Other text is read leniently as IPv4, as it
// always was, but for a host name that begins with a figure or a dot
// ("9gag.com"): the lenient reading would make it the address of a stranger
// (9.0.0.0), so text that it begins to read and that holds a letter is
// refused. False when the text is refused.
bool parse_ns(const char *text)
{
    if (read_ipv6_server(text)) // never text without a ":"
        return true;
    put_family(sa6, 0); // the server is ns_ip
    const char *stop = parse_ipv4(text);
    // The figures and dots it read hold no ":" and no letter. A letter
    // before the first ":" is refused either way when the reading began:
    // no dotted quad holds one.
    for (const char *p = stop; *p != 0; p++) {
        if (*p == ':')
            return ipv6_tail(text, 12) == p;
        // a byte past 127, whether char is signed or not, is no letter here
        if (stop != text && static_cast<unsigned>((*p | 0x20) - 'a') < 26)
            return false;
    }
    return true;
}

} // namespace kov
