// The reply walk over any datagram. Besides the sanitizers, the bytes of
// rpkt past the received length are poisoned, so reading one is a finding,
// and the printed addresses must be those a plain reference walk finds.
#include <sanitizer/asan_interface.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kov.h"

namespace {

int out_read = -1; // the other end of standard output

// The reference: the same reading of the message, by a plain index checked
// before every access. Returns the lines it would print.
std::string reference(const uint8_t *d, size_t n)
{
    std::string lines;
    if (n < 12)
        return lines;
    size_t i = 12;
    auto name = [&] {
        for (;;) {
            if (i >= n)
                return false;
            if (d[i] == 0)
                return i += 1, true;
            if (d[i] >= 192)
                return i + 2 <= n ? (i += 2, true) : false;
            i += 1 + d[i];
        }
    };
    if (!name() || i + 4 > n)
        return lines;
    i += 4;
    for (unsigned k = 0, an = d[6] * 256u + d[7]; k < an; k++) {
        if (!name() || i + 10 > n)
            break;
        unsigned type = d[i] * 256u + d[i + 1], rdlen = d[i + 8] * 256u + d[i + 9];
        i += 10;
        if (i + rdlen > n)
            break;
        if (type == 1 && rdlen == 4)
            for (int b = 0; b < 4; b++)
                lines += std::to_string(d[i + b]) + (b < 3 ? "." : "\n");
        i += rdlen;
    }
    return lines;
}

std::string drain()
{
    std::string s;
    char buf[65536];
    for (ssize_t r; (r = read(out_read, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<size_t>(r));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    int p[2];
    if (pipe2(p, O_NONBLOCK) != 0 || fcntl(p[1], F_SETPIPE_SZ, 1 << 20) < 0)
        abort();
    dup2(p[1], 1);
    out_read = p[0];
    return 0;
}

// The first two bytes choose the received length, up to what follows them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t given = size - 2 < sizeof kov::rpkt ? size - 2 : sizeof kov::rpkt;
    size_t len = (data[0] * 256u + data[1]) % (given + 1);
    std::memset(kov::rpkt, 0, sizeof kov::rpkt);
    std::memcpy(kov::rpkt, data + 2, given);
    kov::hit = 0;
    ASAN_POISON_MEMORY_REGION(kov::rpkt + len, sizeof kov::rpkt - len);
    kov::parse_answers(static_cast<long>(len));
    ASAN_UNPOISON_MEMORY_REGION(kov::rpkt, sizeof kov::rpkt);
    std::string printed = drain();
    std::string expect = reference(data + 2, len);
    if (printed != expect || kov::hit != (expect.empty() ? 0 : 1)) {
        fprintf(stderr, "printed:\n%s\nreference:\n%s\nhit %d\n", printed.c_str(),
                expect.c_str(), kov::hit);
        abort();
    }
    return 0;
}
