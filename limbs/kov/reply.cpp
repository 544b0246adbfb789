// The reply walk: print the address of every A record in the answer section.
#include "kov.h"
#include "sys.h"

namespace kov {

// Bytes received into rpkt. Every read checks against it, written as
// reply_len - pos < n with pos <= reply_len kept, so nothing can wrap.
static unsigned long reply_len;

static unsigned get16(unsigned long pos)
{
    return static_cast<unsigned>(rpkt[pos] << 8 | rpkt[pos + 1]);
}

static const char dot{'.'};
static const char nl{'\n'};

// One byte in decimal, figures built last first in front of ipbuf[7].
void puint8(unsigned char byte)
{
    unsigned long i = 7;
    ipbuf[i] = 0;
    do {
        ipbuf[--i] = static_cast<char>('0' + byte % 10);
        byte = static_cast<unsigned char>(byte / 10);
    } while (byte != 0);
    sys_write(1, ipbuf + i, 7 - i);
}

// Each number, dot and the newline is a write of its own, made at once.
void print_a(unsigned long pos)
{
    for (unsigned long i = 0; i < 4; i++) {
        puint8(rpkt[pos + i]);
        sys_write(1, i < 3 ? &dot : &nl, 1);
    }
}

// Returns the offset after the name, or 0 when the name runs past the
// reply. A pointer ends the name and is not followed; 64 to 191 are taken
// as plain label lengths.
unsigned long skip_name(unsigned long pos)
{
    while (pos < reply_len) {
        unsigned len = rpkt[pos];
        if (len == 0)
            return pos + 1;
        if (len >= 0xC0)
            return reply_len - pos < 2 ? 0 : pos + 2;
        pos += 1 + len;
    }
    return 0;
}

// The walk ends at the first read that would reach past the reply; what
// was printed before it stays printed. Only ANCOUNT is taken from the
// header, and exactly one question is passed over.
void parse_answers(long received)
{
    if (received < 12 || (received > static_cast<long>(sizeof rpkt)))
        return;
    reply_len = static_cast<unsigned long>(received);
    unsigned ancount = get16(6);
    unsigned long pos = skip_name(12);
    if (pos == 0 || reply_len - pos < 4)
        return;
    pos += 4; // QTYPE, QCLASS
    for (; ancount > 0; ancount--) {
        pos = skip_name(pos);
        if (pos == 0 || reply_len - pos < 10)
            return;
        unsigned type = get16(pos);
        unsigned rdlength = get16(pos + 8);
        pos += 10; // TYPE, CLASS, TTL, RDLENGTH
        if (reply_len - pos < rdlength)
            return;
        if (type == 1 && rdlength == 4) {
            print_a(pos);
            hit = 1;
        }
        pos += rdlength;
    }
}

} // namespace kov
