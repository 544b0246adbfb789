#!/usr/bin/env bash
# The shipped file: a static executable for the processor named, with no
# interpreter, no segment both writable and executable, a non-executable
# stack, stripped, and at most the size given.
# usage: elf.sh KOV x86_64|aarch64 MAX-BYTES
set -euo pipefail
kov=$1 cpu=$2 max=$3
fail() { echo "$kov: $*"; readelf -hlW "$kov"; exit 1; }
case $cpu in
    x86_64) machine='Advanced Micro Devices X86-64' ;;
    aarch64) machine='AArch64' ;;
    *) fail "unknown processor $cpu" ;;
esac
readelf -hW "$kov" | grep -qE "^ +Machine: +$machine\$" || fail "not built for $cpu"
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
