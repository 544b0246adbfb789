// A veth pair for the link-local tests: both ends in the test's own network
// namespace, each up with one fe80:: address and nothing else, so that a
// datagram from one end's address to the other's crosses a real interface
// and never leaves the namespace.
#pragma once

#include <string>

struct LinkEnd {
    std::string ip;     // its link-local address, without a zone
    unsigned index = 0; // its interface index, the zone that names it
};

struct LinkPair {
    LinkEnd a, b; // fe80::a and fe80::b
};

// The pair, made on the first call and removed at exit. Throws, failing the
// test with the reason, when it cannot be made, or when the namespace holds
// an interface that is not loopback or such a pair: then it is not one of
// the tests' own, and its network is not ours to change.
const LinkPair &link_pair();

// text with each "%a" and "%b" (a zone after a link-local address) turned
// into the index of that end of the pair, made on first use; text without
// them as it is, and no pair made.
std::string on_link(const std::string &text);
