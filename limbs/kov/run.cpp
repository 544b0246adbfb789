// The scan of the command line and the order of a run: the same on every
// processor. The entry and the system calls are in the processor's own unit.
#include "kov.h"
#include "sys.h"
#include "version.h"

namespace kov {

char name[256];
unsigned char qwire[256];
unsigned char pkt[512];
unsigned char rpkt[2048];
char ipbuf[64];
alignas(4) unsigned char sa[16];
const unsigned char ns_def[4] = {9, 9, 9, 9}; // Quad9's public resolver
unsigned char ns_ip[4];
alignas(4) unsigned char sa6[28];
unsigned char hit;

static const char umsg[] = "usage: kov [+short] [A] name [@ns]\n";
static const unsigned long ulen = sizeof umsg - 1;
// The version names the processor the tool was built for: the build sets
// KOV_CPU to it, as uname -m names it ("x86_64", "armv7l", ...).
static const char vmsg[] = KOV_VERSION_TEXT(KOV_CPU);
static const unsigned long vlen = sizeof vmsg - 1;
static_assert(ulen == 35 && vlen == 81 + sizeof KOV_CPU - 1);

void usage()
{
    sys_write(2, umsg, ulen);
    sys_exit(2);
}

void version()
{
    sys_write(1, vmsg, vlen);
    sys_exit(0);
}

void fail()
{
    sys_exit(1);
}

// The last name wins. A name longer than 255 characters is kept cut to its
// first 255: no text of 255 characters encodes in 255 bytes, so
// encode_qname refuses it, while "-v..." of any length still reads as the
// version.
static void copy_name(const char *arg)
{
    unsigned long i = 0;
    for (; i < sizeof name - 1 && arg[i] != 0; i++)
        name[i] = arg[i];
    name[i] = 0;
}

// stack[0] is argc, argv follows it, as the kernel lays out the new process.
void parg(long *stack)
{
    long argc = stack[0];
    char **argv = reinterpret_cast<char **>(stack + 1);
    if (argc < 2)
        usage();
    for (unsigned long i = 0; i < sizeof ns_ip; i++)
        ns_ip[i] = ns_def[i];
    bool named = false;
    for (long i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (arg[0] == '+')
            continue; // output options: the output is always the bare list
        if (arg[0] == '@') {
            if (!parse_ns(arg + 1))
                usage(); // nothing is sent to a server that was misread
            continue;
        }
        if (arg[0] == 'A' && arg[1] == 0)
            continue; // A is the only type ever asked
        copy_name(arg);
        named = true;
    }
    after_args(named);
}

void after_args(bool named)
{
    if (!named)
        usage();
    if (name[0] == '-' && (name[1] == 'v' || name[1] == 'V'))
        version();
    unsigned long qname_len = encode_qname();
    if (qname_len == 0)
        usage();
    long reply_len = do_udp(build_query(qname_len));
    if (reply_len <= 0)
        fail();
    parse_answers(reply_len);
    sys_exit(hit != 0 ? 0 : 1);
}

} // namespace kov
