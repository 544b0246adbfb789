// A veth pair for the link-local tests: both ends in the test's own network
// namespace, each up with the one fe80:: address the kernel gives it and
// nothing else, so that a datagram from one end's address to the other's
// crosses a real interface and never leaves the namespace.
#pragma once

#include <string>

struct LinkEnd {
    std::string ip;     // its link-local address, without a zone
    unsigned index = 0; // its interface index, the zone that names it
};

struct LinkPair {
    LinkEnd a, b;
};

// The pair, made on the first call and removed at exit. Throws, failing the
// test with the reason, when it cannot be made, or when the namespace holds
// an interface that is not loopback or such a pair: then it is not one of
// the tests' own, and its network is not ours to change.
const LinkPair &link_pair();

// text with each "fe80::a" and "fe80::b" before a zone turned into the
// address of that end of the pair, and each "%a" and "%b" (a zone) into the
// index of that end, the pair made on first use; text without them as it
// is, and no pair made.
std::string on_link(const std::string &text);
