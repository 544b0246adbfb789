#!/usr/bin/env bash
# The release's source tarball, as a packager or an auditor takes it, run by
# tests/release/run once the release is made (its sameness from two clones
# and its place in SHA256SUMS are checked there, with every other file):
# one top folder, kov-3.0/, holding exactly the commit's tracked files, each
# with the commit's bytes and mode; RELEASING.md's own command, run at a tag
# of the commit, gives the same bytes; and the README's build, as written,
# from the unpacked tarball, with no git anywhere on the PATH, gives the
# release's binary for this machine, byte for byte.
# usage: tests/release/source.sh RELEASE CLONE SCRATCH NATIVE
#   RELEASE  the release folder; CLONE  a clone of the release's commit;
#   SCRATCH  an empty folder to work in; NATIVE  this machine's platform
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$1 clone=$2 tmp=$3 native=$4
tarball=$out/kov-3.0.tar.gz

fail() {
    echo "release: $*" >&2
    exit 1
}

echo "the source tarball:"
tests/lib/tarball-is-commit "$tarball" "$clone" "$tmp/unpacked" || fail "the source tarball is not the commit"

# RELEASING.md's command for the tarball at the tag, as it gives it, in a
# clone where the commit is tagged
by_hand=$(sed -n 's/^    \(git [^|]* archive .*kov-3\.0\.tar\.gz\)$/\1/p' RELEASING.md)
[ -n "$by_hand" ] || fail "RELEASING.md gives no git archive line for kov-3.0.tar.gz"
mkdir "$tmp/by-hand"
git clone -q --no-hardlinks "$clone" "$tmp/by-hand/kov"
git -C "$tmp/by-hand/kov" tag v3.0
(cd "$tmp/by-hand/kov" && umask 077 && bash -c "$by_hand")
cmp "$tmp/by-hand/kov/kov-3.0.tar.gz" "$tarball" ||
    fail "RELEASING.md's '$by_hand' at the tag gives another tarball than the release's"
echo "RELEASING.md's '$by_hand', at the tag: the release's bytes"

# The README's build and lookup from the unpacked tarball, with a PATH of
# links to every command but git
line=$(. tests/lib/readme.sh && readme_commands 'From source' 'cmake ')
[ -n "$line" ] || fail "no cmake line in the README's \"From source\""
tests/lib/path-without "$tmp/path" git
# nothing answers on 127.0.0.53 in the namespace: cmake's lines, then 1
# (kov under a bound on its processes, as every run of kov under test)
bound=$PWD/tests/lib/bound
status=$(cd "$tmp/unpacked/kov-3.0" && PATH=$tmp/path tests/lib/netns "$bound" -t 600 bash -c "$line" | tail -n 1)
[ "$status" = 1 ] || fail "the README's line in the unpacked tarball does not end with status 1 where no resolver answers"
cmp "$tmp/unpacked/kov-3.0/build/kov" "$out/kov-3.0-linux-$native" ||
    fail "the README's build from the tarball, without git, is not the release's kov-3.0-linux-$native"
echo "the README's build from the tarball, without git: kov-3.0-linux-$native, byte for byte"
