// The name encoder and the query over any name text: either a refusal, or
// an encoding of at most 255 bytes that decodes back to the name's labels,
// and a refusal exactly when no such encoding exists.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kov.h"

namespace {

// The labels the text names, or false when it cannot go on the wire.
bool labels_of(const std::string &text, std::vector<std::string> &labels)
{
    labels.clear();
    if (text.empty() || text == ".")
        return true; // the root
    std::string cur;
    for (char c : text) {
        if (c == '.') {
            labels.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    labels.push_back(cur);
    if (labels.back().empty())
        labels.pop_back(); // one trailing dot is allowed
    size_t wire = 1;
    for (const auto &l : labels) {
        if (l.empty() || l.size() > 63)
            return false;
        wire += 1 + l.size();
    }
    return wire <= 255;
}

[[noreturn]] void finding(const char *what, const std::string &text)
{
    fprintf(stderr, "%s for a name of %zu bytes\n", what, text.size());
    abort();
}

} // namespace

// Up to 300 bytes, NUL anywhere; cut to 255 and ended by a NUL, as the
// argument scan puts a name into its buffer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 300)
        return 0;
    size_t keep = size < sizeof kov::name - 1 ? size : sizeof kov::name - 1;
    std::memcpy(kov::name, data, keep);
    kov::name[keep] = 0;
    std::string text(kov::name); // up to the first NUL
    std::vector<std::string> labels;
    bool valid = labels_of(text, labels);

    unsigned long n = kov::encode_qname();
    if (n == 0) {
        if (valid)
            finding("refused a valid name", text);
        return 0;
    }
    if (!valid)
        finding("encoded a name that cannot go on the wire", text);
    if (n > 255)
        finding("encoding over 255 bytes", text);
    size_t i = 0;
    for (const auto &l : labels) {
        if (kov::qwire[i] != l.size() ||
            std::memcmp(kov::qwire + i + 1, l.data(), l.size()) != 0)
            finding("labels differ", text);
        i += 1 + l.size();
    }
    if (kov::qwire[i] != 0 || i + 1 != n)
        finding("root byte or length wrong", text);

    unsigned long qlen = kov::build_query(n);
    static const unsigned char head[] = {0x44, 0x33, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    static const unsigned char tail[] = {0, 1, 0, 1};
    if (qlen != n + 16 || std::memcmp(kov::pkt, head, 12) != 0 ||
        std::memcmp(kov::pkt + 12, kov::qwire, n) != 0 ||
        std::memcmp(kov::pkt + 12 + n, tail, 4) != 0)
        finding("query bytes wrong", text);
    return 0;
}
