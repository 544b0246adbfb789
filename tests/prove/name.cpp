// The name and the query, for every name of 0 to KOV_NAME bytes followed
// by any bytes: qwire and pkt are
// never written past, and a name that goes on the wire gives the query
// length that its text gives: 16 bytes, the root byte and a length byte
// for each label, one a dot closes or the last (none for the root, "" and
// "."), and its bytes. Bounded: every loop is unwound as far as a name of
// KOV_NAME bytes takes it, and the unwinding is checked.
#include "kov.h"

namespace kov {

char name[sizeof name];
unsigned char qwire[sizeof qwire];
unsigned char pkt[sizeof pkt];

} // namespace kov

#include "query.cpp"

int main()
{
    char *const name = kov::name;
    __CPROVER_havoc_object(kov::name);
    unsigned long length;
    __CPROVER_assume(length <= KOV_NAME && length < sizeof kov::name);
    for (unsigned long i = 0; i < length; i++)
        __CPROVER_assume(name[i] != 0);
    name[length] = 0;

    unsigned long encoded = kov::encode_qname();
    if (encoded == 0)
        return 0; // refused: nothing is sent
    unsigned long query_length = kov::build_query(encoded);
    bool root = length == 0 || (length == 1 && name[0] == '.');
    unsigned long text = root ? 0 : name[length - 1] == '.' ? length - 1 : length;
    __CPROVER_assert(encoded == (root ? 1 : text + 2), "the name's length on the wire is its text's");
    __CPROVER_assert(encoded <= 255, "no name on the wire is over 255 bytes");
    __CPROVER_assert(query_length == encoded + 16, "the query is the name and 16 bytes");
}
