// What is 64-bit MIPS's own beside its system calls (mips64.h): the process
// entry, the one both MIPS ABIs share.
#include "mips_entry.h"
