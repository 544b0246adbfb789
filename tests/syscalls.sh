#!/usr/bin/env bash
# The whole system-call trace of a run holds only the calls the tool needs,
# in order: no memory set-up, no files, no signals, no other process.
# usage: syscalls.sh KOV EXPECTED-CALLS -- ARGS...
set -euo pipefail
kov=$1 expect=$2
shift 3
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
strace -f -qq -o "$trace" "$kov" "$@" >/dev/null 2>&1 || true
got=$(sed -E 's/^[0-9]+ +//; s/\(.*//; /^\+\+\+|^---/d' "$trace" | tr '\n' ' ' | sed 's/ $//')
if [ "$got" != "$expect" ]; then
    echo "expected: $expect"
    echo "got:      $got"
    cat "$trace"
    exit 1
fi
echo "calls: $got"
