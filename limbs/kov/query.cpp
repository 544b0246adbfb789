// The query: the name in DNS labels, then one question for its A records.
#include "kov.h"

namespace kov {

enum : unsigned long {
    max_label = 63, // RFC 1035: a length byte of 64 or more is not a label
    max_qname = 255, // RFC 1035: the longest name, root byte included
};

// Labels go into qwire as the bytes of name come; a label is closed by "."
// or by the NUL. A name that cannot be put on the wire as typed (a label
// over 63 bytes, an empty label before the end, over 255 bytes in all)
// gives 0, so nothing is sent for it.
unsigned long encode_qname()
{
    const char *p = name;
    if (p[0] == '.' && p[1] == 0)
        p++; // "." alone is the root, like the empty name
    unsigned long head = 0; // offset of the open label's length byte
    unsigned long len = 0;  // bytes in the open label
    for (;;) {
        char c = *p++;
        if (c == '.' || c == 0) {
            if (len == 0) {
                if (c == 0)
                    break; // empty last label: only the root byte follows
                return 0;  // ".a", "a..b", "a.."
            }
            qwire[head] = static_cast<unsigned char>(len);
            head += 1 + len;
            len = 0;
            if (c == 0)
                break;
            continue;
        }
        // head + 1 + len is where this byte goes; the label's end and the
        // root byte must still fit in max_qname.
        if (len == max_label || head + 1 + len > max_qname - 2)
            return 0;
        qwire[head + 1 + len] = static_cast<unsigned char>(c);
        len++;
    }
    qwire[head] = 0;
    return head + 1;
}

// ID 0x4433, only RD set, one question, no other records.
static const unsigned char header[12] = {0x44, 0x33, 0x01, 0x00, 0x00, 0x01,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

unsigned long build_query(unsigned long qname_len)
{
    unsigned long i;
    for (i = 0; i < sizeof header; i++)
        pkt[i] = header[i];
    for (unsigned long j = 0; j < qname_len; j++)
        pkt[i++] = qwire[j];
    pkt[i++] = 0; // QTYPE A
    pkt[i++] = 1;
    pkt[i++] = 0; // QCLASS IN
    pkt[i++] = 1;
    return i;
}

} // namespace kov
