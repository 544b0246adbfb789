// What is 32-bit MIPS's own beside its system calls (mips.h): the process
// entry, the one both MIPS ABIs share.
#include "mips_entry.h"
