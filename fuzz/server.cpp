// The server argument over any text, against the C library's reader: an
// IPv6 address exactly where inet_pton takes one (with the brackets and the
// zone kov adds), a dotted quad before a ":", a refusal for a host name that
// begins with a figure or a dot, or else the lenient IPv4 reading; never a
// read past the NUL (the text sits in a heap block of its exact size).
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kov.h"

namespace {

// The lenient IPv4 reading: figures modulo 256, a dot passed over,
// anything else stops. Returns where it stopped.
size_t lenient(const std::string &t, unsigned char octets[4])
{
    size_t i = 0;
    for (int k = 0; k < 4; k++) {
        octets[k] = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; i++)
            octets[k] = static_cast<unsigned char>((octets[k] * 10 + (t[i] - '0')) % 256);
        if (i < t.size() && t[i] == '.')
            i++;
    }
    return i;
}

// Whether t is an IPv6 server: the address, its zone and its scope id.
bool ipv6(std::string t, unsigned char address[16], unsigned long &zone)
{
    if (!t.empty() && t[0] == '[') {
        if (t.size() < 2 || t.back() != ']')
            return false;
        t = t.substr(1, t.size() - 2);
    }
    zone = 0;
    size_t pct = t.find('%');
    if (pct != std::string::npos) {
        std::string z = t.substr(pct + 1);
        if (z.empty() || z.find_first_not_of("0123456789") != std::string::npos)
            return false;
        for (char c : z)
            if ((zone = zone * 10 + static_cast<unsigned long>(c - '0')) > 0xFFFFFFFF)
                return false;
        if (zone == 0)
            return false;
        t = t.substr(0, pct);
    }
    if (inet_pton(AF_INET6, t.c_str(), address) != 1)
        return false;
    bool link_local = address[0] == 0xFE && (address[1] & 0xC0) == 0x80;
    return link_local == (zone != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t len = strnlen(reinterpret_cast<const char *>(data), size);
    char *text = static_cast<char *>(malloc(len + 1));
    memcpy(text, data, len);
    text[len] = 0;
    std::string t(text, len);
    // parse_ipv4 alone: the lenient reading of any text, and where it stops
    unsigned char octets[4];
    size_t stopped = lenient(t, octets);
    if (kov::parse_ipv4(text) != text + stopped || memcmp(octets, kov::ns_ip, 4) != 0)
        abort();
    memset(kov::sa6, 0, sizeof kov::sa6);
    memset(kov::ns_ip, 0xEE, sizeof kov::ns_ip);
    bool ok = kov::parse_ns(text);
    free(text);

    unsigned char address[16];
    unsigned long zone;
    if (ipv6(t, address, zone)) {
        unsigned scope;
        memcpy(&scope, kov::sa6 + 24, 4);
        if (!ok || kov::sa6[0] != 10 || kov::sa6[3] != 53 ||
            memcmp(kov::sa6 + 8, address, 16) != 0 || scope != zone)
            abort();
        return 0;
    }
    size_t colon = t.find(':');
    unsigned char quad[4];
    if (colon != std::string::npos && inet_pton(AF_INET, t.substr(0, colon).c_str(), quad) != 1) {
        if (ok)
            abort(); // refused: not an address, and no dotted quad before the ":"
        return 0;
    }
    bool figure_first = !t.empty() && ((t[0] >= '0' && t[0] <= '9') || t[0] == '.');
    bool letter = false;
    for (char c : t)
        letter = letter || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (colon == std::string::npos && figure_first && letter) {
        if (ok)
            abort(); // refused: a host name, which the lenient reading would misread
        return 0;
    }
    if (!ok || kov::sa6[0] == 10 || memcmp(octets, kov::ns_ip, 4) != 0)
        abort();
    return 0;
}
