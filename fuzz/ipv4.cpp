// The server argument over any text: four octets, and no read past the
// NUL (the text sits in a heap block of its exact size).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kov.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t len = strnlen(reinterpret_cast<const char *>(data), size);
    char *text = static_cast<char *>(malloc(len + 1));
    memcpy(text, data, len);
    text[len] = 0;
    kov::parse_ipv4(text);

    // reference: figures modulo 256, a dot passed over, anything else stops
    unsigned char octets[4] = {};
    size_t i = 0;
    for (unsigned char &o : octets) {
        for (; i < len && text[i] >= '0' && text[i] <= '9'; i++)
            o = static_cast<unsigned char>((o * 10 + (text[i] - '0')) % 256);
        if (i < len && text[i] == '.')
            i++;
    }
    free(text);
    if (memcmp(octets, kov::ns_ip, 4) != 0)
        abort();
    return 0;
}
