#include "veth.h"

#include <net/if.h>
#include <unistd.h>

#include <stdexcept>
#include <tuple>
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
        for (auto [name, end, address] : {std::tuple{name_a, &ends.a, "fe80::a"},
                                          std::tuple{name_b, &ends.b, "fe80::b"}}) {
            // no address of the kernel's making: this one is the end's only one,
            // and usable at once, without duplicate-address detection
            ip({"link", "set", "dev", name, "addrgenmode", "none"});
            ip({"link", "set", "dev", name, "up"});
            ip({"-6", "addr", "add", std::string(address) + "/64", "dev", name, "nodad"});
            end->ip = address;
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
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'a' || text[i + 1] == 'b')) {
            const LinkPair &pair = link_pair();
            out += "%" + std::to_string(text[++i] == 'a' ? pair.a.index : pair.b.index);
        } else {
            out += text[i];
        }
    }
    return out;
}
