#!/usr/bin/env bash
# A MIPS kov's every "syscall" comes right after the instruction that loads
# the call's number into v0, from a source that still holds it once the
# call is over: a kernel before 2.6.36 restarts a call that a signal broke
# off (a stop and continue) by running the instruction before "syscall"
# again. The source is an immediate, a register that the kernel neither
# changes nor takes for the result (a3, which it puts back for a restart,
# is one), or memory at such a register. Read from the disassembly, by the
# processor's GNU objdump or else llvm-objdump, so that a Clang build is
# checked the same.
# usage: restart.sh KOV ARCH (mips, mipsel, mips64el or mips64, and any suffix after
# a "-", as a build's label may have)
set -euo pipefail
kov=$1 arch=${2%%-*}
fail() { echo "$kov: $*"; exit 1; }
# The registers that the kernel changes on a call (at, v0, v1, the
# temporaries, k0 and k1, the ABI's own), as a pattern of their numbers.
case $arch in
    mips|mipsel) triple=$arch-linux-gnu changed='1|2|3|8|9|1[0-5]|2[4-7]' ;;
    mips64el|mips64) triple=$arch-linux-gnuabi64 changed='1|2|3|1[0-5]|2[4-7]' ;;
    *) fail "not a MIPS processor: $arch" ;;
esac
if command -v "$triple-objdump" >/dev/null; then
    listing=$("$triple-objdump" -d -M gpr-names=numeric "$kov")
else
    llvm=$(compgen -c llvm-objdump | sort -V | tail -n 1)
    [ -n "$llvm" ] || fail "neither $triple-objdump nor llvm-objdump to disassemble it"
    listing=$("$llvm" -d "$kov")
fi
# Each instruction as "address mnemonic operands", the registers by number,
# the operands without spaces; then every syscall with the one before it.
bad=$(awk -v changed="^\\\$($changed)\$" '
    function reg(r) {
        sub(/^\$zero$/, "$0", r); sub(/^\$at$/, "$1", r); sub(/^\$gp$/, "$28", r)
        sub(/^\$sp$/, "$29", r); sub(/^\$fp$/, "$30", r); sub(/^\$ra$/, "$31", r)
        return r
    }
    # true when the instruction loads v0 from a source that outlives the call
    function loads_number(op, args,    n, a, base) {
        n = split(args, a, ",")
        for (i = 1; i <= n; i++) {
            base = a[i]
            if (match(base, /\(.*\)/)) base = substr(base, RSTART + 1, RLENGTH - 2)
            a[i] = reg(base)
        }
        if (a[1] != "$2") return 0
        if (op == "li") return 1
        if (op ~ /^(addiu|daddiu|ori)$/ && a[2] == "$0") return 1
        if (op == "move" || op ~ /^(lw|ld)$/) return a[2] !~ changed
        if (op ~ /^(or|addu|daddu)$/ && a[3] == "$0") return a[2] !~ changed
        return 0
    }
    /^ *[0-9a-f]+:/ {
        line = $0
        sub(/^ *[0-9a-f]+:[ \t]+/, "", line)
        sub(/^([0-9a-f][0-9a-f] )+ *|^[0-9a-f]+ +/, "", line)
        sub(/^[ \t]+/, "", line)
        op = line; sub(/[ \t].*/, "", op)
        args = line; sub(/^[^ \t]+[ \t]*/, "", args); gsub(/[ \t]/, "", args)
        addr = $1
        if (op == "syscall") {
            calls++
            if (!loads_number(prev_op, prev_args))
                print addr " syscall after: " prev_op " " prev_args
        }
        prev_op = op; prev_args = args
    }
    END { if (calls == 0) print "no syscall found"; else print calls " calls" }
' <<<"$listing")
[[ $bad =~ ^[0-9]+\ calls$ ]] || fail "a call a kernel before 2.6.36 cannot restart:
$bad"
echo "$kov: every syscall right after the load of its number into v0 ($bad)"
