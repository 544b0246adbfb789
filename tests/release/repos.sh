#!/usr/bin/env bash
# The release's apt and dnf repositories, used by the real package managers
# as the README tells a user to: its "With apt" and "With dnf" lines, run as
# written with the site's address replaced by a file:// copy of the release,
# in a scratch root (an overlay of this machine's own system, thrown away
# after each row; nothing of the machine changes), then kov -v from there.
# Every foreign architecture's index holds its package; apt fetches one for
# a foreign architecture, dnf lists one. Each tampering row changes one thing
# of a copy of the site and must be refused with the package manager's own
# words, with nothing installed. Then the same tree at revision 3.0-2,
# published in place of the release, is what apt-get upgrade and dnf upgrade
# install.
# Run by tests/release/run, as root of a network and mount namespace of its
# own (tests/lib/netns --mount):
# usage: tests/release/repos.sh RELEASE TMP KEY OTHER_KEY SOURCES
#   KEY: the release's OpenPGP secret key; OTHER_KEY: another one;
#   SOURCES: a clone of the release's commit, for the 3.0-2 packages.
set -euo pipefail
out=$1 tmp=$2 key=$3 other_key=$4 sources=$5
top=$PWD
site_url=https://kov.example.org
mkdir -p "$tmp"

fail() {
    echo "repos: $*" >&2
    exit 1
}
trap 'for home in "$tmp"/gnupg-*; do [ ! -d "$home" ] || gpgconf --homedir "$home" --kill all; done' EXIT

. tests/lib/readme.sh

# A site: the release's repository files, in TMP/sites/NAME, which the
# scratch roots see as /srv/kov/NAME (a path that apt's own user may
# read), with the address in kov.sources and kov.repo made that.
url_of() {
    echo "file:///srv/kov/${1##*/}"
}
publish() {
    local from=$1 dir=$tmp/sites/$2
    mkdir -p "$dir"
    cp -a "$from/apt" "$from/rpm" "$from/kov-archive-keyring.pgp" "$from/kov-archive-keyring.asc" "$dir/"
    sed "s|$site_url|$(url_of "$dir")|" "$from/kov.sources" >"$dir/kov.sources"
    sed "s|$site_url|$(url_of "$dir")|" "$from/kov.repo" >"$dir/kov.repo"
}

# A scratch root: this machine's system under an overlay whose changes go
# to a tmpfs, with no package source of its own (a machine whose only
# source is kov's), a /etc/yum.repos.d as a Fedora has, and the sites
# mounted where their file:// addresses say.
scratch=0
root=
fresh_root() {
    scratch=$((scratch + 1))
    local layer=$tmp/layer-$scratch
    root=$tmp/root-$scratch
    mkdir -p "$layer" "$root"
    mount -t tmpfs tmpfs "$layer"
    mkdir "$layer/upper" "$layer/work"
    mount -t overlay overlay -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$root"
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mkdir -p "$root/srv/kov"
    mount --bind "$tmp/sites" "$root/srv/kov"
    rm -rf "$root/etc/apt/sources.list.d" "$root/var/lib/apt/lists" "$root/etc/yum.repos.d"
    mkdir "$root/etc/apt/sources.list.d" "$root/etc/yum.repos.d"
    : >"$root/etc/apt/sources.list"
    # root of a user namespace cannot become apt's own user
    grep -qE '^ *0 +0 ' /proc/self/uid_map ||
        echo 'APT::Sandbox::User "root";' >"$root/etc/apt/apt.conf.d/99sandbox"
}
in_root() {
    chroot "$root" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LC_ALL=C.UTF-8 TERM=dumb bash -c "$1"
}
# The installed kov's version text: kov -v in the root, as in_root runs
# a command, under a bound on its processes (tests/lib/bound), as every
# run of kov under test.
kov_version() {
    "$top/tests/lib/bound" chroot "$root" env -i \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin kov -v
}
# Nothing of kov in the root: no file, neither package manager's record.
nothing_installed() {
    [ ! -e "$root/usr/bin/kov" ] && ! in_root 'dpkg-query -W kov' >/dev/null 2>&1 &&
        ! in_root 'rpm -q kov' >/dev/null 2>&1
}

# The README's lines, with the site's address made the one given.
lines_of() {
    local lines
    lines=$(section "$1" | grep '^    ' | sed 's/^    //')
    [ -n "$lines" ] || fail "no commands in the README's \"$1\""
    grep -q "$site_url" <<<"$lines" || fail "the README's \"$1\" does not fetch from $site_url"
    sed "s|$site_url|$(url_of "$2")|g" <<<"$lines"
}
# The README's lines of a section run in the root. dnf imports a package's
# key only when it can ask at a terminal: its lines run at script's,
# answered yes (until they end: script leaves when they do). script runs
# its command with $SHELL, which may be sh: the command is bash's quoting.
run_readme() {
    local lines feeder status=0
    lines=$(lines_of "$1" "$2")
    [ "$1" = "With dnf" ] || { in_root "$lines" </dev/null; return; }
    rm -f "$tmp/answers"
    mkfifo "$tmp/answers"
    (printf 'y\n%.0s' 1 2 3 4; exec sleep 600) >"$tmp/answers" &
    feeder=$!
    SHELL=$BASH script -qec "$(declare -f in_root); root=$(printf %q "$root"); in_root $(printf %q "$lines")" \
        /dev/null <"$tmp/answers" || status=$?
    kill "$feeder"
    wait "$feeder" 2>/dev/null || true
    stop_agents
    return $status
}
# dnf's gpg-agents, one a repository's key ring, started in the root.
stop_agents() {
    in_root 'for ring in /var/cache/dnf/*/pubring; do
        [ ! -d "$ring" ] || gpgconf --homedir "$ring" --kill all; done' 2>/dev/null || true
}

. "$top/tests/lib/keyring.sh"
# The fingerprint of the key in a file, read by the ring of a key
# (release or other) and its key file.
fingerprint_of() {
    gpg --homedir "$(gpg_of "$1" "$2")" --show-keys --with-colons "$3" 2>/dev/null |
        awk -F: '$1 == "fpr" { print $10; exit }'
}
sign_with() { # key (release or other), key file, what, to, gpg's options
    local home
    home=$(gpg_of "$1" "$2")
    gpg --homedir "$home" --batch --quiet --yes "${@:5}" -o "$4" "$3" 2>/dev/null
}

native_deb=$(dpkg --print-architecture)
native_rpm=
for rpm in "$out"/rpm/kov-*.rpm; do
    [ "$(rpm -qp --qf '%{arch}' "$rpm" 2>/dev/null)" != "$(uname -m)" ] || native_rpm=${rpm##*/}
done
[ -n "$native_rpm" ] || fail "no RPM package for $(uname -m) in rpm/"
version_text=$("$top/tests/lib/version-text" "$(uname -m)")

echo "every architecture's index:"
for deb in "$out"/kov_3.0_*.deb; do
    arch=${deb##*_} arch=${arch%.deb}
    index=$out/apt/dists/stable/main/binary-$arch/Packages
    [ -f "$index" ] || fail "no index for $arch"
    [ "$(grep -c '^Package: ' "$index")" = 1 ] || fail "binary-$arch/Packages lists other than one package"
    for field in "Package: kov" "Version: 3.0" "Architecture: $arch" "Filename: pool/main/kov_3.0_$arch.deb" \
        "SHA256: $(sha256sum <"$deb" | cut -d' ' -f1)"; do
        grep -qx "$field" "$index" || fail "binary-$arch/Packages has no '$field'"
    done
    cmp "$deb" "$out/apt/pool/main/kov_3.0_$arch.deb" || fail "the pool's $arch package is not the release's"
    zcat "$index.gz" | cmp - "$index" || fail "binary-$arch/Packages.gz is not Packages"
    grep -q " main/binary-$arch/Packages.gz$" "$out/apt/dists/stable/Release" ||
        fail "Release does not list binary-$arch/Packages.gz"
done
grep -qx "Architectures: $(cd "$out" && ls kov_3.0_*.deb | sed 's/.*_//; s/\.deb$//' | sort | xargs)" \
    "$out/apt/dists/stable/Release" || fail "Release names other architectures"
echo "each architecture's Packages: kov, 3.0, its architecture, the release's .deb"

publish "$out" site
site=$tmp/sites/site

echo "apt, as the README says:"
fresh_root
run_readme 'With apt' "$site" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "the README's apt lines fail"; }
[ "$(kov_version)" = "$version_text" ] || fail "apt's kov -v prints '$(kov_version)'"
[ "$(in_root "dpkg-query -W -f '\${Version} \${Architecture}' kov")" = "3.0 $native_deb" ] ||
    fail "apt installed $(in_root "dpkg-query -W kov")"
grep -F "Signed-By: /etc/apt/keyrings/kov-archive-keyring.pgp" "$root/etc/apt/sources.list.d/kov.sources" >/dev/null ||
    fail "kov.sources pins no key"
echo "installed: $(kov_version)"
# a foreign architecture, fetched by apt from its index
foreign=arm64
[ "$native_deb" != arm64 ] || foreign=s390x
in_root "dpkg --add-architecture $foreign && apt-get update -qq && cd /tmp && apt-get download -qq kov:$foreign" \
    >"$tmp/foreign.log" 2>&1 || { cat "$tmp/foreign.log"; fail "apt-get download kov:$foreign fails"; }
[ "$(dpkg-deb -f "$root/tmp/kov_3.0_$foreign.deb" Package Version Architecture | xargs)" = \
    "Package: kov Version: 3.0 Architecture: $foreign" ] || fail "apt fetched another package for $foreign"
cmp "$root/tmp/kov_3.0_$foreign.deb" "$out/kov_3.0_$foreign.deb"
echo "apt-get download kov:$foreign: kov 3.0 $foreign, the release's"
apt_root=$root

echo "dnf, as the README says:"
fresh_root
run_readme 'With dnf' "$site" >"$tmp/dnf.log" 2>&1 || { cat "$tmp/dnf.log"; fail "the README's dnf lines fail"; }
[ "$(kov_version)" = "$version_text" ] || fail "dnf's kov -v prints '$(kov_version)'"
[ "$(in_root "rpm -q kov")" = "${native_rpm%.rpm}" ] || fail "dnf installed $(in_root "rpm -q kov")"
for check in gpgcheck=1 repo_gpgcheck=1; do
    grep -qx "$check" "$root/etc/yum.repos.d/kov.repo" || fail "kov.repo has no $check"
done
fingerprint=$(fingerprint_of release "$key" "$out/kov-archive-keyring.pgp")
signature=$(in_root 'rpm -qi kov' | grep '^Signature')
grep -qi "EdDSA/SHA256, .*Key ID ${fingerprint: -16}\$" <<<"$signature" ||
    fail "the package dnf installed is not signed by the release's key: $signature"
echo "installed: $(kov_version)"
foreign_rpm=$(in_root "dnf -q repoquery --arch aarch64 --qf '%{name} %{version} %{release} %{arch}' kov" 2>/dev/null)
stop_agents
[ "$foreign_rpm" = "kov 3.0 1 aarch64" ] || fail "dnf lists '$foreign_rpm' for aarch64"
echo "dnf repoquery --arch aarch64: $foreign_rpm"
dnf_root=$root

# Tampering: each row makes a copy of the site, changes one thing, and runs
# the README's lines in a fresh root: they must fail with the words given,
# and leave nothing installed.
# One byte of a file changed, in place: the first of the given text.
change_byte() {
    local file=$1 text=$2 offset
    offset=$(grep -boa -m 1 -F "$text" "$file" | cut -d: -f1)
    [ -n "$offset" ] || fail "no '$text' in $file"
    printf 'X' | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
# A byte in the middle of a binary file, made another.
flip_middle() {
    local file=$1 offset byte
    offset=$(($(stat -c %s "$file") / 2))
    byte=$(od -An -tu1 -j "$offset" -N 1 "$file" | tr -d ' ')
    printf "\\$(printf %03o $(((byte + 1) % 256)))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}
tamper() {
    local what=$1 s=$2 index=$2/apt/dists/stable/main/binary-$native_deb
    case $what in
        Packages)
            change_byte "$index/Packages" "Section: net"
            gzip -9nc "$index/Packages" >"$index/Packages.gz" ;;
        deb) flip_middle "$s/apt/pool/main/kov_3.0_$native_deb.deb" ;;
        Release-key)
            sign_with other "$other_key" "$s/apt/dists/stable/Release" "$s/apt/dists/stable/InRelease" --clearsign
            sign_with other "$other_key" "$s/apt/dists/stable/Release" "$s/apt/dists/stable/Release.gpg" \
                --armor --detach-sign ;;
        repomd) change_byte "$s/rpm/repodata/repomd.xml" "<revision>" ;;
        rpm) flip_middle "$s/rpm/$native_rpm" ;;
        rpm-key)
            # signed by another key; the metadata made again for it and
            # signed by the release's key, so that only the package's
            # signature is wrong
            rpmsign --resign --define "__gpg $(command -v gpg)" \
                --define "_gpg_path $(gpg_of other "$other_key")" \
                --define "_gpg_name $(fingerprint_of other "$other_key" "$other_key")" \
                "$s/rpm/$native_rpm" </dev/null >/dev/null 2>&1
            rm -r "$s/rpm/repodata"
            createrepo_c --quiet --no-database "$s/rpm" >/dev/null
            sign_with release "$key" "$s/rpm/repodata/repomd.xml" "$s/rpm/repodata/repomd.xml.asc" --armor --detach-sign ;;
        *) fail "no such change: $what" ;;
    esac
}
echo "tampering, refused with nothing installed:"
while IFS='|' read -r manager what words; do
    s=$tmp/sites/$what
    publish "$out" "$what"
    tamper "$what" "$s"
    fresh_root
    status=0
    run_readme "With $manager" "$s" >"$tmp/$what.log" 2>&1 || status=$?
    [ $status -ne 0 ] || fail "$manager installs from a site with its $what changed"
    nothing_installed || fail "$manager installs kov from a site with its $what changed"
    said=$(grep -F -m 1 "$words" "$tmp/$what.log") ||
        { cat "$tmp/$what.log"; fail "$manager does not say '$words' when its $what is changed"; }
    prose "With $manager" | grep -qF "\`$words\`" || fail "the README's \"With $manager\" does not say '$words'"
    echo "$manager, $what changed: status $status: ${said#"${said%%[! ]*}"}"
done <<'EOF'
apt|Packages|Hash Sum mismatch
apt|deb|Hash Sum mismatch
apt|Release-key|NO_PUBKEY
dnf|repomd|repomd.xml GPG signature verification error
dnf|rpm|has incorrect checksum
dnf|rpm-key|GPG check FAILED
EOF

# The same tree at revision 2, signed with the release's key and published
# over the site: both package managers see it and install it.
echo "upgrade to 3.0-2:"
rev2=$tmp/rev2
cp -a "$sources" "$rev2"
sed -i 's/^set(CPACK_RPM_PACKAGE_RELEASE 1)$/set(CPACK_RPM_PACKAGE_RELEASE 2)\nset(CPACK_DEBIAN_PACKAGE_RELEASE 2)/' \
    "$rev2/CMakeLists.txt"
grep -q 'CPACK_DEBIAN_PACKAGE_RELEASE 2' "$rev2/CMakeLists.txt" || fail "no release 1 to make 2 in CMakeLists.txt"
(cd "$rev2" && cmake -S . -B build-rev2 && cmake --build build-rev2 &&
    cd build-rev2 && cpack -G DEB && cpack -G RPM) >"$tmp/rev2.log" 2>&1 ||
    { cat "$tmp/rev2.log"; fail "the 3.0-2 packages do not build"; }
mkdir "$tmp/rev2-release"
cp "$rev2/build-rev2"/kov_3.0-2_*.deb "$rev2/build-rev2"/kov-3.0-2.*.rpm "$tmp/rev2-release/"
SOURCE_DATE_EPOCH=$(git -C "$sources" log -1 --format=%ct) KOV_OPENPGP_KEY=$key \
    "$top/packaging/repos" "$tmp/rev2-release"
rm -rf "$site/apt" "$site/rpm"
cp -a "$tmp/rev2-release/apt" "$tmp/rev2-release/rpm" "$site/"
root=$apt_root
in_root 'apt-get update -qq && apt-get upgrade -y -qq' >"$tmp/apt-upgrade.log" 2>&1 ||
    { cat "$tmp/apt-upgrade.log"; fail "apt-get upgrade fails"; }
[ "$(in_root "dpkg-query -W -f '\${Version}' kov")" = 3.0-2 ] ||
    { cat "$tmp/apt-upgrade.log"; fail "apt-get upgrade leaves kov $(in_root "dpkg-query -W -f '\${Version}' kov")"; }
[ "$(kov_version)" = "$version_text" ] || fail "kov 3.0-2 from apt prints '$(kov_version)'"
echo "apt-get upgrade: kov $(in_root "dpkg-query -W -f '\${Version}' kov")"
root=$dnf_root
in_root "$(prose 'With dnf' | grep -o '`dnf upgrade --refresh`' | tr -d '`') -y -q" >"$tmp/dnf-upgrade.log" 2>&1 || { cat "$tmp/dnf-upgrade.log"; fail "dnf upgrade fails"; }
stop_agents
[ "$(in_root 'rpm -q kov')" = "kov-3.0-2.$(uname -m)" ] ||
    { cat "$tmp/dnf-upgrade.log"; fail "dnf upgrade leaves $(in_root 'rpm -q kov')"; }
[ "$(kov_version)" = "$version_text" ] || fail "kov 3.0-2 from dnf prints '$(kov_version)'"
echo "dnf upgrade: $(in_root 'rpm -q kov')"
echo "repos: ok"
