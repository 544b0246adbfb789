#!/usr/bin/env bash
# The release's pacman repository, used by pacman as the README tells a
# user to: its "With pacman" lines, run as written with the site's address
# replaced by a file:// copy of the release and the fingerprint by the
# key's, on a pacman system in a scratch folder. Its /etc/pacman.conf is a
# scratch file bound over the machine's in this mount namespace alone, as an
# Arch system has it but with no repository of its own, and every path it
# names (the root, the database, the cache, the log, the key ring) is in
# the folder; the key ring is one that pacman-key --init made there. Then
# kov -v from there. Every architecture's repository gives pacman its
# package (pacman -Syw --arch). Each tampering row changes one thing of a
# copy of the site and must be refused with pacman's own words, with
# nothing installed; the release's PKGBUILD refuses a changed tarball. Then
# a 3.0-2 package, made by makepkg from the release's PKGBUILD and
# published in place of the release's, is what pacman -Syu installs.
# Run by tests/release/run, as root of a network and mount namespace of its
# own (tests/lib/netns --mount), for root and a plain user alike:
# usage: tests/release/pacman.sh RELEASE TMP KEY OTHER_KEY SOURCES
#   KEY: the release's OpenPGP secret key; OTHER_KEY: another one;
#   SOURCES: a clone of the release's commit, for the 3.0-2 package.
set -euo pipefail
out=$1 tmp=$2 key=$3 other_key=$4 sources=$5
top=$PWD
site_url=https://kov.example.org
placeholder='0123...the-fingerprint'
mkdir -p "$tmp"

fail() {
    echo "pacman: $*" >&2
    exit 1
}
# every agent started in a key ring of the test's, stopped
trap 'for home in "$tmp"/*/gnupg "$tmp"/gnupg-*; do [ ! -d "$home" ] || gpgconf --homedir "$home" --kill all; done' EXIT
[ -f /etc/pacman.conf ] || fail "no /etc/pacman.conf here to bind a scratch one over"

. tests/lib/readme.sh

. "$top/tests/lib/keyring.sh"
fingerprint=$(gpg --homedir "$(gpg_of release "$key")" --show-keys --with-colons "$out/kov-archive-keyring.asc" 2>/dev/null |
    awk -F: '$1 == "fpr" { print $10; exit }')
[ -n "$fingerprint" ] || fail "no key in kov-archive-keyring.asc"

# A site: the release's pacman files, in TMP/sites/NAME, the address in
# kov.pacman.conf made its file:// one.
publish() {
    local from=$1 dir=$tmp/sites/$2
    mkdir -p "$dir"
    cp -a "$from/pacman" "$from/kov-archive-keyring.asc" "$dir/"
    sed "s|$site_url|file://$dir|" "$from/kov.pacman.conf" >"$dir/kov.pacman.conf"
}

# A pacman system in TMP/NAME: its configuration bound over
# /etc/pacman.conf, every path of it in the folder; the key ring a copy of
# the one pacman-key --init made (as on an installed Arch system), or, for
# the first, that one; or of the one named, and for the architecture
# named (auto: this machine's).
system=
fresh_system() {
    local ring=${2:-$tmp/keyring/gnupg}
    system=$tmp/$1
    mkdir -p "$system/root/var/lib/pacman" "$system/root/var/log" "$system/root/var/cache/pacman/pkg"
    [ ! -d "$ring" ] || cp -a "$ring" "$system/gnupg"
    cat >"$system/pacman.conf" <<EOF
[options]
RootDir = $system/root
DBPath = $system/root/var/lib/pacman/
CacheDir = $system/root/var/cache/pacman/pkg/
LogFile = $system/root/var/log/pacman.log
GPGDir = $system/gnupg/
HookDir = $system/root/etc/pacman.d/hooks/
HoldPkg = pacman glibc
Architecture = ${3:-auto}
CheckSpace
SigLevel = Required DatabaseOptional
LocalFileSigLevel = Optional
EOF
    mount --bind "$system/pacman.conf" /etc/pacman.conf
}
# Nothing of kov in the system: no file, no record.
nothing_installed() {
    [ ! -e "$system/root/usr/bin/kov" ] && ! pacman -Q kov >/dev/null 2>&1
}

# A command as a user's shell runs it, with nothing of the caller's
# environment (curl's and gpg's settings among it) but the PATH.
as_user() {
    env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME="$tmp/home" \
        LC_ALL=C.UTF-8 TERM=dumb bash -ec "$1"
}
mkdir -p "$tmp/home"
# The README's lines, with the site's address made the one given and the
# release page's fingerprint the key's; run with pacman's question
# answered yes.
run_readme() {
    local lines
    lines=$(section 'With pacman' | grep '^    ' | sed 's/^    //')
    [ -n "$lines" ] || fail "no commands in the README's \"With pacman\""
    grep -q "$site_url" <<<"$lines" || fail "the README's \"With pacman\" does not fetch from $site_url"
    grep -qF "$placeholder" <<<"$lines" || fail "the README's \"With pacman\" trusts no key by its fingerprint"
    lines=$(sed "s|$site_url|file://$1|g; s|${placeholder//./\\.}|$fingerprint|" <<<"$lines")
    printf 'y\n' | as_user "$lines"
}

native=$(uname -m)
version_text=$("$top/tests/lib/version-text" "$native")
[ -f "$out/pacman/$native/kov-3.0-1-$native.pkg.tar.zst" ] || fail "no pacman package for $native in pacman/"
grep -qx 'SigLevel = Required DatabaseRequired' "$out/kov.pacman.conf" ||
    fail "kov.pacman.conf does not require signatures: $(cat "$out/kov.pacman.conf")"

echo "the key ring, as pacman-key --init makes it:"
fresh_system keyring
pacman-key --init >"$tmp/init.log" 2>&1 || { cat "$tmp/init.log"; fail "pacman-key --init fails"; }
gpgconf --homedir "$system/gnupg" --kill all
echo "pacman-key --init: $(gpg --homedir "$system/gnupg" -K --with-colons 2>/dev/null | grep -c '^sec') secret key, its own, in $system/gnupg"

publish "$out" site
site=$tmp/sites/site

echo "pacman, as the README says:"
fresh_system installed
run_readme "$site" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "the README's pacman lines fail"; }
got=$("$top/tests/lib/bound" "$system/root/usr/bin/kov" -v)
[ "$got" = "$version_text" ] || fail "pacman's kov -v prints '$got'"
[ "$(pacman -Q kov)" = "kov 3.0-1" ] || fail "pacman installed $(pacman -Q kov)"
pacman -Qi kov | grep -qx 'Validated By *: Signature' || fail "pacman did not check kov's signature: $(pacman -Qi kov)"
for want in usr/bin/kov usr/share/man/man1/kov.1.gz usr/share/licenses/kov/LICENSE; do
    [ -f "$system/root/$want" ] || fail "pacman installed no /$want"
done
echo "installed: $got, $(pacman -Q kov), validated by its signature"
installed=$system
# every architecture's repository, its package fetched and checked by the
# pacman of a system of that architecture, with the key ring that trusts
# the key and kov's section
for dir in "$out"/pacman/*/; do
    arch=$(basename "$dir")
    fresh_system "arch-$arch" "$installed/gnupg" "$arch"
    cat "$site/kov.pacman.conf" >>"$system/pacman.conf"
    pacman -Syw --noconfirm kov >"$tmp/fetch.log" 2>&1 ||
        { cat "$tmp/fetch.log"; fail "pacman -Syw kov for $arch fails"; }
    cmp "$system/root/var/cache/pacman/pkg/kov-3.0-1-$arch.pkg.tar.zst" "$dir/kov-3.0-1-$arch.pkg.tar.zst" ||
        fail "pacman fetched another package for $arch"
done
echo "pacman -Syw on a system of each architecture: the release's package, its signature checked, for $(cd "$out/pacman" && ls | xargs)"

# One byte of a file, in the middle, made another: the same size.
flip_middle() {
    local file=$1 offset byte
    offset=$(($(stat -c %s "$file") / 2))
    byte=$(od -An -tu1 -j "$offset" -N 1 "$file" | tr -d ' ')
    printf "\\$(printf %03o $(((byte + 1) % 256)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
tamper() {
    local what=$1 repo=$2/pacman/$native
    case $what in
        package) flip_middle "$repo/kov-3.0-1-$native.pkg.tar.zst" ;;
        database) flip_middle "$repo/kov.db" ;;
        database-key)
            gpg --homedir "$(gpg_of other "$other_key")" --batch --quiet --yes --detach-sign \
                -o "$repo/kov.db.sig" "$repo/kov.db" 2>/dev/null ;;
        *) fail "no such change: $what" ;;
    esac
}
echo "tampering, refused with nothing installed:"
while IFS='|' read -r what file words; do
    s=$tmp/sites/$what
    publish "$out" "$what"
    tamper "$what" "$s"
    [ -z "$file" ] || [ "$(cmp -l "$out/pacman/$native/$file" "$s/pacman/$native/$file" | wc -l)" -eq 1 ] ||
        fail "the changed $file is not one byte off at the same size"
    fresh_system "tampered-$what"
    status=0
    run_readme "$s" >"$tmp/$what.log" 2>&1 || status=$?
    [ $status -ne 0 ] || fail "pacman installs from a site with its $what changed"
    nothing_installed || fail "pacman installs kov from a site with its $what changed"
    said=$(grep -F -m 1 "$words" "$tmp/$what.log") ||
        { cat "$tmp/$what.log"; fail "pacman does not say '$words' when its $what is changed"; }
    prose 'With pacman' | grep -qF "\`$words\`" || fail "the README's \"With pacman\" does not say '$words'"
    echo "$what changed: status $status: $said"
done <<EOF
package|kov-3.0-1-$native.pkg.tar.zst|invalid or corrupted package (PGP signature)
database|kov.db|invalid or corrupted database (PGP signature)
database-key||is unknown
EOF

# The release's PKGBUILD holds the tarball's checksum: a tarball with a
# byte changed is refused before anything is built.
mkdir "$tmp/changed-tarball"
cp "$out/PKGBUILD" "$out/kov-3.0.tar.gz" "$tmp/changed-tarball/"
flip_middle "$tmp/changed-tarball/kov-3.0.tar.gz"
status=0
SOURCE_DATE_EPOCH=$(git -C "$sources" log -1 --format=%ct) "$sources/packaging/makepkg" "$tmp/changed-tarball" "$native" \
    >"$tmp/changed-tarball.log" 2>&1 || status=$?
[ $status -ne 0 ] && [ -z "$(ls "$tmp/changed-tarball"/*.pkg.tar.zst 2>/dev/null)" ] ||
    fail "makepkg builds from a changed tarball"
said=$(grep -m 1 'did not pass the validity check' "$tmp/changed-tarball.log") ||
    { cat "$tmp/changed-tarball.log"; fail "makepkg does not say that the tarball did not pass the validity check"; }
echo "the release's PKGBUILD with a byte of the tarball changed: makepkg: ${said#"${said%%[! ]*}"}"

# The same PKGBUILD at release 2, built by makepkg as the release builds,
# its repository made by packaging/repos with the release's key (beside a
# .deb and an .rpm, which it makes its other repositories of) and published
# over the site: pacman -Syu, as the README says, installs it. Its time is
# an hour after the release's, as a later commit's would be: pacman takes
# a database only when it is newer than its own copy.
echo "upgrade to 3.0-2:"
rev2=$tmp/rev2
mkdir -p "$rev2/build" "$rev2/release"
sed 's/^pkgrel=1$/pkgrel=2/' "$out/PKGBUILD" >"$rev2/build/PKGBUILD"
grep -qx 'pkgrel=2' "$rev2/build/PKGBUILD" || fail "no pkgrel=1 to make 2 in the release's PKGBUILD"
cp "$out/kov-3.0.tar.gz" "$rev2/build/"
epoch=$(($(git -C "$sources" log -1 --format=%ct) + 3600))
SOURCE_DATE_EPOCH=$epoch "$sources/packaging/makepkg" "$rev2/build" "$native" >"$tmp/rev2.log" 2>&1 ||
    { cat "$tmp/rev2.log"; fail "makepkg builds no 3.0-2 package"; }
cp "$rev2/build/kov-3.0-2-$native.pkg.tar.zst" "$out/kov_3.0_$(dpkg --print-architecture).deb" "$out/kov-3.0-1.$native.rpm" \
    "$rev2/release/"
SOURCE_DATE_EPOCH=$epoch KOV_OPENPGP_KEY=$key "$sources/packaging/repos" "$rev2/release" >/dev/null
rm -r "$site/pacman"
cp -a "$rev2/release/pacman" "$site/"
system=$installed
mount --bind "$system/pacman.conf" /etc/pacman.conf
upgrade=$(prose 'With pacman' | grep -o '`pacman -Syu` brings each new release' | grep -o 'pacman -Syu')
[ -n "$upgrade" ] || fail "the README's \"With pacman\" does not say that pacman -Syu brings a new release"
printf 'y\n' | as_user "$upgrade" >"$tmp/upgrade.log" 2>&1 || { cat "$tmp/upgrade.log"; fail "pacman -Syu fails"; }
[ "$(pacman -Q kov)" = "kov 3.0-2" ] || { cat "$tmp/upgrade.log"; fail "pacman -Syu leaves $(pacman -Q kov)"; }
got=$("$top/tests/lib/bound" "$system/root/usr/bin/kov" -v)
[ "$got" = "$version_text" ] || fail "kov 3.0-2 from pacman prints '$got'"
echo "pacman -Syu: $(pacman -Q kov)"
echo "pacman: ok"
