// 64-bit POWER Linux system calls (powerpc_common.h), for both byte orders:
// ppc64el and ppc64, each built for ELFv2, whose entry (ppc64.cpp) reaches
// the TOC through .TOC. and calls no function through a descriptor. The
// struct timespec is two 64-bit longs, and the socket calls are direct on
// every kernel that runs ELFv2 programs (3.16 and later). Included through
// sys.h only.
#pragma once

#include "powerpc_common.h"
#include "time64.h"
#include "sockets.h"
