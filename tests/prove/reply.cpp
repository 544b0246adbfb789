// The reply walk, for every received length (any long at all: the walk must
// refuse what no receive gives) and every byte of the reply: no read
// outside the bytes received, no write outside a buffer, no undefined
// behaviour, and an end. The invariants and measures of its loops are in
// reply.json.
#include "kov.h"

extern "C" void *malloc(decltype(sizeof 0) size);

namespace kov {

// The walk's rpkt (the define below): the size of rpkt, for the walk's own
// sizeof, and its bytes a heap object of exactly the bytes received, so
// that a read at or past the received length is a read outside that
// object, which the pointer check fails.
struct received_reply {
    unsigned char *received;
    unsigned char size_of_rpkt[sizeof rpkt - sizeof received];
    unsigned char operator[](unsigned long pos) const { return received[pos]; }
};
received_reply reply;
char ipbuf[sizeof ipbuf];
unsigned char hit;

// Every write is of the bytes of one object: the figures, a dot, the
// newline.
void sys_write(int fd, const void *buf, unsigned long len)
{
    __CPROVER_assert(fd == 1, "a write goes to standard output");
    __CPROVER_assert(len > 0 && __CPROVER_POINTER_OFFSET(buf) >= 0 &&
                         __CPROVER_POINTER_OFFSET(buf) + len <= __CPROVER_OBJECT_SIZE(buf),
                     "a write is of bytes that the tool holds");
}

} // namespace kov

#define rpkt reply
#include "reply.cpp"

int main()
{
    __CPROVER_assert(sizeof kov::reply == sizeof kov::rpkt, "the walk's rpkt has the size of rpkt");
    long received;
    unsigned long size = sizeof kov::rpkt;
    if (received >= 0 && received < static_cast<long>(size))
        size = static_cast<unsigned long>(received);
    kov::reply.received = static_cast<unsigned char *>(malloc(size));
    __CPROVER_assume(kov::reply.received != nullptr);
    kov::parse_answers(received);
}
