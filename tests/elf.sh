#!/usr/bin/env bash
# The shipped file: a static executable for the processor named, with no
# interpreter, no segment both writable and executable, a non-executable
# stack, stripped, and at most the size given.
# usage: elf.sh KOV PROCESSOR MAX-BYTES, PROCESSOR as uname -m names it
set -euo pipefail
kov=$1 cpu=$2 max=$3
fail() { echo "$kov: $*"; readelf -hlW "$kov"; exit 1; }
# readelf's Machine, its class and its byte order for each
case $cpu in
    x86_64) machine='Advanced Micro Devices X86-64' class=ELF64 order=little ;;
    aarch64) machine='AArch64' class=ELF64 order=little ;;
    armv7l | armv5tel) machine='ARM' class=ELF32 order=little ;;
    i686) machine='Intel 80386' class=ELF32 order=little ;;
    ppc64le) machine='PowerPC64' class=ELF64 order=little ;;
    s390x) machine='IBM S/390' class=ELF64 order=big ;;
    riscv64) machine='RISC-V' class=ELF64 order=little ;;
    mips64) machine='MIPS R3000' class=ELF64 order=little ;;
    mips) machine='MIPS R3000' class=ELF32 order=little ;;
    *) fail "unknown processor $cpu" ;;
esac
header=$(readelf -hW "$kov")
grep -qE "^ +Machine: +$machine\$" <<<"$header" || fail "not built for $cpu"
grep -qE "^ +Class: +$class\$" <<<"$header" || fail "not $class, as $cpu is"
grep -qE "^ +Data: +2's complement, $order endian\$" <<<"$header" ||
    fail "not $order-endian, as $cpu is"
ph=$(readelf -lW "$kov")
grep -q 'Elf file type is EXEC' <<<"$ph" || fail "not a static executable"
! grep -qE '^ +(INTERP|DYNAMIC) ' <<<"$ph" || fail "asks for a dynamic loader"
! grep -E '^ +LOAD ' <<<"$ph" | grep -q 'WE\|RWE' || fail "has a writable and executable segment"
grep -qE '^ +GNU_STACK ' <<<"$ph" || fail "no PT_GNU_STACK"
grep -E '^ +GNU_STACK ' <<<"$ph" | grep -qv 'E ' || fail "has an executable stack"
size=$(stat -c %s "$kov")
[ "$size" -le "$max" ] || fail "is $size bytes, over $max"
! readelf -SW "$kov" | grep -q '\.symtab' || fail "is not stripped"
echo "$kov: $cpu, $size bytes, static, W^X, stack not executable"
