#include "veth.h"

#include <net/if.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support.h"

namespace {

const char prefix[] = "kov"; // every pair this file makes is named kov<pid>a, kov<pid>b

void ip(const std::vector<std::string> &args)
{
    std::vector<std::string> cmd = {"ip"};
    cmd.insert(cmd.end(), args.begin(), args.end());
    Outcome r = run_command(cmd);
    if (r.status != 0) {
        std::string line;
        for (const auto &word : cmd)
            line += (line.empty() ? "" : " ") + word;
        throw std::runtime_error("cannot make the veth pair for the link-local tests: `" +
                                 line + "` ended with status " + std::to_string(r.status) +
                                 (r.err.empty() ? std::string() : ": " + r.err));
    }
}

// Throws unless every interface is lo or a pair of ours.
void check_own_namespace()
{
    struct if_nameindex *all = if_nameindex();
    if (all == nullptr)
        throw std::runtime_error("cannot list the network interfaces");
    std::string strangers;
    for (struct if_nameindex *i = all; i->if_index != 0; i++) {
        std::string name = i->if_name;
        if (name != "lo" && name.rfind(prefix, 0) != 0)
            strangers += " " + name;
    }
    if_freenameindex(all);
    if (!strangers.empty())
        throw std::runtime_error("not in a network namespace of the tests' own (it has" +
                                 strangers + "); run them through tests/run");
}

// The fe80:: address the kernel gave the interface, once it is past
// duplicate-address detection; waits up to 5 s for it.
std::string link_local_address(const std::string &name)
{
    for (int tries = 0; tries < 250; tries++) {
        Outcome r = run_command({"ip", "-6", "-o", "addr", "show", "dev", name, "scope", "link"});
        size_t at = r.out.find("inet6 fe80:");
        if (at != std::string::npos && r.out.find("tentative") == std::string::npos) {
            at += 6;
            return r.out.substr(at, r.out.find('/', at) - at);
        }
        usleep(20000);
    }
    throw std::runtime_error(name + " got no usable fe80:: address");
}

struct Pair {
    std::string name_a, name_b;
    LinkPair ends;

    Pair()
    {
        check_own_namespace();
        std::string base = prefix + std::to_string(getpid());
        name_a = base + "a";
        name_b = base + "b";
        ip({"link", "add", name_a, "type", "veth", "peer", "name", name_b});
        // Each end keeps the one fe80:: address that the kernel gives it
        // once both are up. Without duplicate-address detection it is usable
        // at once; where the setting cannot be written, the wait covers it.
        for (const std::string &name : {name_a, name_b}) {
            std::ofstream("/proc/sys/net/ipv6/conf/" + name + "/accept_dad") << "0\n";
            ip({"link", "set", "dev", name, "up"});
        }
        for (auto [name, end] : {std::pair{name_a, &ends.a}, std::pair{name_b, &ends.b}}) {
            end->ip = link_local_address(name);
            end->index = if_nametoindex(name.c_str());
            if (end->index == 0)
                throw std::runtime_error("no index for " + name);
        }
    }

    ~Pair()
    {
        run_command({"ip", "link", "del", name_a}); // and its peer with it
    }
};

} // namespace

const LinkPair &link_pair()
{
    static Pair pair;
    return pair.ends;
}

std::string on_link(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        // "fe80::a%" and "fe80::b%": that end's own address, then a zone
        for (const char *end : {"fe80::a%", "fe80::b%"})
            if (text.compare(i, 8, end) == 0) {
                const LinkPair &pair = link_pair();
                out += (end[6] == 'a' ? pair.a.ip : pair.b.ip);
                i += 7;
                break;
            }
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'a' || text[i + 1] == 'b')) {
            const LinkPair &pair = link_pair();
            // (two appends: GCC 12 at -O3 warns of "%" + std::string as an
            // overlapping copy, a false positive)
            out += '%';
            out += std::to_string(text[++i] == 'a' ? pair.a.index : pair.b.index);
        } else {
            out += text[i];
        }
    }
    return out;
}
