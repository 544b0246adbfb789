// The program-wide state of kov and the routines that work on it. Every
// buffer is static, zero at start and alive until exit; the stages of a run
// hand each other only lengths, the data stays here.
#pragma once

namespace kov {

enum : unsigned char { af_inet = 2, af_inet6 = 10 }; // address families

extern char name[256];           // the query name text, NUL-terminated
extern unsigned char qwire[256]; // the name in DNS labels
extern unsigned char pkt[512];   // the query datagram
extern unsigned char rpkt[2048]; // the reply datagram
extern char ipbuf[64];           // decimal figures of one byte, last first
// The socket addresses are word-aligned like the structs they hold, so that
// their 16- and 32-bit fields are stored whole on every processor.
alignas(4) extern unsigned char sa[16]; // the server as a struct sockaddr_in
extern const unsigned char ns_def[4]; // default server, first octet first
extern unsigned char ns_ip[4];   // the server in use, first octet first
// An IPv6 server as a struct sockaddr_in6, made by the argument scan; its
// family is 0 while the server is the IPv4 one in ns_ip.
alignas(4) extern unsigned char sa6[28];
extern unsigned char hit;        // 1 once an address was printed

// sin_family and sin6_family are 16 bits in the host's byte order, whichever
// that is: stored and read as one 16-bit value, never byte by byte.
inline void put_family(unsigned char *addr, unsigned short family)
{
    __builtin_memcpy(addr, &family, sizeof family);
}

inline unsigned short family_of(const unsigned char *addr)
{
    unsigned short family;
    __builtin_memcpy(&family, addr, sizeof family);
    return family;
}

// the server text (server.cpp)
const char *parse_ipv4(const char *text); // where it stopped
bool parse_ns(const char *text); // false when the text is refused

// command line and run (run.cpp)
[[noreturn]] void parg(long *stack) asm("kov_parg"); // called by _start
[[noreturn]] void after_args(bool named);
[[noreturn]] void usage();
[[noreturn]] void version();
[[noreturn]] void fail();

// query (query.cpp)
unsigned long encode_qname(); // 0 when the name cannot go on the wire
unsigned long build_query(unsigned long qname_len);

// exchange (exchange.cpp)
long do_udp(unsigned long query_len);

// reply (reply.cpp)
void parse_answers(long received);
unsigned long skip_name(unsigned long pos);
void print_a(unsigned long pos);
void puint8(unsigned char byte);

} // namespace kov
