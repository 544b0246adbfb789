#!/usr/bin/env bash
# The shipped file: static, no interpreter, no segment both writable and
# executable, a non-executable stack, and at most 4096 bytes.
set -euo pipefail
kov=$1
fail() { echo "$kov: $*"; readelf -lW "$kov"; exit 1; }
ph=$(readelf -lW "$kov")
grep -q 'Elf file type is EXEC' <<<"$ph" || fail "not a static executable"
! grep -qE '^ +(INTERP|DYNAMIC) ' <<<"$ph" || fail "asks for a dynamic loader"
! grep -E '^ +LOAD ' <<<"$ph" | grep -q 'WE\|RWE' || fail "has a writable and executable segment"
grep -E '^ +GNU_STACK ' <<<"$ph" | grep -qv 'E ' || fail "no PT_GNU_STACK, or an executable stack"
grep -qE '^ +GNU_STACK ' <<<"$ph" || fail "no PT_GNU_STACK"
size=$(stat -c %s "$kov")
[ "$size" -le 4096 ] || fail "is $size bytes, over 4096"
! readelf -SW "$kov" | grep -q '\.symtab' || fail "is not stripped"
echo "$kov: $size bytes, static, W^X, stack not executable"
