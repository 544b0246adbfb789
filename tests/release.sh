#!/usr/bin/env bash
# The release as a user gets it: packaging/release run from fresh clones of
# HEAD, in different folders, a moment apart, under other umasks and time
# zones, with throwaway keys and without; then every file, the checksums,
# the source tarball (tests/release-source.sh),
# both signatures, the RPM packages, the image index and each platform's
# image, and the README's own steps, as it gives them: the download and its
# checks, the pick of a binary by uname -m, and the images loaded and run by
# podman and docker (tests/release-containers.sh) against dnsmasq in a
# network namespace of our own. It also breaks packaging/release on
# purpose: a tool missing, a step failing.
# usage: tests/release.sh   (KOV_PLATFORMS as for packaging/release)
set -euo pipefail
cd "$(dirname "$0")/.."
tests/need tests/release.sh buildah skopeo umoci jq openssh-client git dnsmasq-base \
    qemu-user-static minisign rpm rpmlint podman runc docker.io curl g++ \
    apt-utils createrepo-c dnf gpg gpg-agent

# From the table of processors, each platform released: its name in the
# release (the platform without "linux/", with - for /), the container
# platform, the Debian architecture, the emulator ("-": runs here) and
# uname -m.
rows=()
# uname -m, and the byte order that byte 5 of its ELF files gives (1 for
# little-endian, 2 for big-endian).
while read -r arch _triple uname _unit platform emulator _bits order _rest; do
    name=${platform#linux/}
    name=${name//\//-}
    [ -z "${KOV_PLATFORMS:-}" ] || [[ " $KOV_PLATFORMS " == *" $name "* ]] || continue
    [ "$order" = LSB ] && order=1 || order=2
    rows+=("$name $platform $arch $emulator $uname $order")
done < <(grep -v '^#' processors)

fail() {
    echo "release: $*" >&2
    exit 1
}

tmp=$(mktemp -d)
# (the image store holds a root folder of mode 555)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT


git clone -q --no-hardlinks . "$tmp/one/kov"
git clone -q --no-hardlinks . "$tmp/two/somewhere/else/kov"
commit=$(git -C "$tmp/one/kov" rev-parse HEAD)
# The release keys, made by RELEASING.md's commands in a home of the test's
# own: ssh-keygen given the empty passphrase that it would ask for, gpg's
# clock set a day before the commit (a key signs nothing dated before it).
. tests/readme.sh
keys_home=$tmp/home
mkdir "$keys_home"
day_before=$(($(git log -1 --format=%ct) - 86400))
making=$(readme=RELEASING.md section 'Make the keys' | grep '^    ' | sed 's/^    //')
grep -q 'ssh-keygen -t ed25519' <<<"$making" && grep -q 'minisign -G -W' <<<"$making" &&
    grep -q '^gpg --batch --passphrase' <<<"$making" || fail "RELEASING.md does not make the three keys"
making=$(sed "s/ssh-keygen -t/ssh-keygen -q -N '' -t/; s/^gpg --batch/gpg --faked-system-time $day_before! --batch/" <<<"$making")
(cd "$tmp" && HOME=$keys_home bash -ec "$making") >"$tmp/keys.log" 2>&1 ||
    { cat "$tmp/keys.log"; fail "RELEASING.md's commands make no keys"; }
gpgconf --homedir "$keys_home/.gnupg" --kill all
ln -s "$keys_home/.ssh/kov-release" "$tmp/key"
ln -s "$keys_home/.ssh/kov-release.pub" "$tmp/key.pub"
ln -s "$keys_home/.minisign/kov-release.key" "$tmp/minisign.key"
ln -s "$keys_home/.minisign/kov-release.pub" "$tmp/minisign.pub"
ln -s "$keys_home/.gnupg/kov-archive.key" "$tmp/openpgp.pgp"
# Another OpenPGP key, for a repository signed by the wrong one.
openpgp_key() {
    local home=$tmp/gnupg-make-$1
    mkdir -m 700 "$home"
    gpg --homedir "$home" --batch --quiet --faked-system-time "$day_before!" \
        --passphrase '' --quick-generate-key "$2" ed25519 sign never 2>/dev/null
    gpg --homedir "$home" --batch --export-secret-keys >"$tmp/$1.pgp"
    gpgconf --homedir "$home" --kill all
}
openpgp_key other-openpgp 'someone else <else@example.org>'

echo "release from $tmp/one/kov, signed with all three keys:"
(cd "$tmp/one/kov" && KOV_SIGNING_KEY="$tmp/key" KOV_MINISIGN_KEY="$tmp/minisign.key" KOV_OPENPGP_KEY="$tmp/openpgp.pgp" \
    packaging/release "$tmp/out")
sleep 2
echo "release again from $tmp/two/somewhere/else/kov, umask 077, another zone, no ssh or minisign key:"
(cd "$tmp/two/somewhere/else/kov" && umask 077 && KOV_OPENPGP_KEY="$tmp/openpgp.pgp" \
    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 packaging/release "$tmp/again") | tee "$tmp/again.log"
echo "and from there with both keys, umask 002, into a folder made empty beforehand:"
mkdir "$tmp/third"
(cd "$tmp/two/somewhere/else/kov" && umask 002 && KOV_SIGNING_KEY="$tmp/key" KOV_OPENPGP_KEY="$tmp/openpgp.pgp" \
    KOV_MINISIGN_KEY="$tmp/minisign.key" TZ=America/St_Johns packaging/release "$tmp/third") >/dev/null

out=$tmp/out
signatures=(SHA256SUMS.minisig SHA256SUMS.sig)
expected=(SHA256SUMS "${signatures[@]}" kov-3.0-oci.tar kov-3.0.tar.gz kov-archive-keyring.pgp
    kov-archive-keyring.asc kov.sources kov.repo)
# Each platform's RPM package: the one whose /usr/bin/kov is its binary.
declare -A rpm_of
for rpm in "$out"/kov-3.0-1.*.rpm; do
    held=$(rpm2cpio "$rpm" | cpio -i --quiet --to-stdout ./usr/bin/kov | sha256sum)
    for row in "${rows[@]}"; do
        read -r name _rest <<<"$row"
        [ "$held" != "$(sha256sum <"$out/kov-3.0-linux-$name")" ] || rpm_of[$name]=${rpm##*/}
    done
done
for row in "${rows[@]}"; do
    read -r name platform arch emulator _uname _order <<<"$row"
    [ -n "${rpm_of[$name]:-}" ] || fail "no RPM package holds kov-3.0-linux-$name"
    [ "${rpm_of[$name]}" = "$(rpm -qp --qf '%{name}-%{version}-%{release}.%{arch}.rpm' "$out/${rpm_of[$name]}")" ] ||
        fail "${rpm_of[$name]} is not named after its name, version, release and processor"
    expected+=("kov-3.0-linux-$name" "kov_3.0_$arch.deb" "${rpm_of[$name]}")
done
sorted() { printf '%s\n' "$@" | sort; }
[ "$(ls "$out")" = "$(sorted "${expected[@]}" apt rpm)" ] ||
    fail "the release holds $(ls "$out" | tr '\n' ' '), not $(sorted "${expected[@]}" apt rpm | tr '\n' ' ')"
[ "$(awk '{print $2}' "$out/SHA256SUMS" | sort)" = "$(sorted "${expected[@]:3}" $(cd "$out" && find apt rpm -type f))" ] ||
    fail "SHA256SUMS does not cover every other file"
(cd "$out" && sha256sum --strict --quiet -c SHA256SUMS) || fail "sha256sum -c fails"
echo "every binary, .deb and .rpm (each holding that binary), the image archive, the source tarball, in SHA256SUMS"
# The README's table of the files names every platform's.
for row in "${rows[@]}"; do
    read -r name platform arch _rest <<<"$row"
    rpm_arch=$(rpm -qp --qf '%{arch}' "$out/${rpm_of[$name]}")
    for file in "kov-3.0-linux-<platform>|$name" "kov_3.0_<arch>.deb|$arch" "kov-3.0-1.<arch>.rpm|$rpm_arch"; do
        grep -F "| \`${file%|*}\` |" README.md | grep -qF "\`${file#*|}\`" ||
            fail "the README's table of files does not list ${file#*|} for ${file%|*}"
    done
done

# and every other file and folder of it, by its name
for entry in "${expected[@]}" apt/ rpm/; do
    [[ $entry == kov-3.0-linux-* || $entry == kov_3.0_*.deb || $entry == kov-3.0-1.*.rpm ]] ||
        grep -qF "| \`$entry\` |" README.md || fail "the README's table of files does not list $entry"
done

echo "the same bytes from the other clone:"
for s in "${signatures[@]}"; do
    [ ! -e "$tmp/again/$s" ] || fail "$s made without a key"
done
grep -q '^not signed' "$tmp/again.log" || fail "does not say that it did not sign"
grep -q '^no minisign signature' "$tmp/again.log" || fail "does not say that it made no minisign signature"
diff -r -x 'SHA256SUMS.*sig' "$out" "$tmp/again" || fail "two clones give different files"
# every file's and folder's mode, time and path
modes_and_times() {
    (cd "$1" && find . -mindepth 1 -printf '%m %T@ %p\n' | sort -k3)
}
modes_and_times "$out" | grep -v 'SHA256SUMS.*sig' >"$tmp/stat.one"
modes_and_times "$tmp/again" >"$tmp/stat.two"
diff "$tmp/stat.one" "$tmp/stat.two" || fail "two clones give different modes or times"
grep -c . "$tmp/stat.two" | sed 's/$/ files, identical/'
diff -r "$out" "$tmp/third" || fail "a release signed again with the same keys differs"
diff <(modes_and_times "$out") <(modes_and_times "$tmp/third") ||
    fail "a release signed again has other modes or times"
[ "$(stat -c %a "$tmp/third")" = 755 ] || fail "the release folder is not mode 755"
echo "signed again with the same keys: the same bytes, both signatures included"

# The source tarball: the commit's files, RELEASING.md's command for it,
# and the README's build from it (tests/release-source.sh), where this
# machine's platform is released.
for row in "${rows[@]}"; do
    read -r name _platform _arch emulator _rest <<<"$row"
    [ "$emulator" != - ] || tests/release-source.sh "$out" "$tmp/one/kov" "$tmp/source" "$name" ||
        fail "the source tarball"
done

# The README's sections, commands and prose, as it gives them.
. tests/readme.sh

echo "signatures, checked as the README says:"
allowed=$(readme_commands 'Get kov' "echo 'kov@example.org")
verify_ssh=$(readme_commands 'Get kov' 'ssh-keygen -Y verify')
verify_minisign=$(readme_commands 'Get kov' 'minisign -Vm')
[ -n "$allowed" ] && [ -n "$verify_ssh" ] && [ -n "$verify_minisign" ] ||
    fail "no allowed_signers line, ssh-keygen -Y verify or minisign -Vm in the README's \"Get kov\""
# the key of the release page: this test's
allowed=$(sed "s|ssh-ed25519 [^']*|$(cut -d' ' -f1,2 "$tmp/key.pub")|" <<<"$allowed")
mkdir "$tmp/published"
(cd "$tmp/published" && bash -c "$allowed")
cmp -s "$tmp/published/allowed_signers" "$tmp/allowed_signers" ||
    fail "RELEASING.md's allowed_signers line makes '$(cat "$tmp/allowed_signers")', not the README's '$(cat "$tmp/published/allowed_signers")'"
verify_minisign=$(sed "s|-P [^ ]*|-P $(tail -n 1 "$tmp/minisign.pub")|" <<<"$verify_minisign")
mkdir "$tmp/check"
cp "$out/SHA256SUMS" "$out/SHA256SUMS.sig" "$out/SHA256SUMS.minisig" "$tmp/check/"
# the first figure of the first checksum changed
first=$(head -c 1 "$out/SHA256SUMS")
{ [ "$first" = 0 ] && printf 1 || printf 0; tail -c +2 "$out/SHA256SUMS"; } >"$tmp/tampered"
[ "$(cmp -l "$out/SHA256SUMS" "$tmp/tampered" | wc -l)" -eq 1 ] || fail "the tampered copy is not one byte off"
ssh_line=$(prose 'Get kov' | grep -o 'prints `Good "kov-release" signature for [^`]*`' | head -n 1)
for what in "ssh-keygen:$verify_ssh" "minisign:$verify_minisign"; do
    tool=${what%%:*} command=${what#*:}
    status=0
    (cd "$tmp/check" && bash -c "$allowed" && bash -c "$command") >"$tmp/verify.out" 2>&1 || status=$?
    [ $status -eq 0 ] || fail "$tool refuses the signature: $(cat "$tmp/verify.out")"
    if [ "$tool" = ssh-keygen ]; then
        # the README's success line, less the key's fingerprint
        said=$(sed 's/^prints `//; s/`$//; s/SHA256:.*//' <<<"$ssh_line")
        [ -n "$said" ] && grep -qF "$said" "$tmp/verify.out" ||
            fail "ssh-keygen says '$(cat "$tmp/verify.out")', not what the README says: $ssh_line"
    fi
    cp "$tmp/tampered" "$tmp/check/SHA256SUMS"
    status=0
    (cd "$tmp/check" && bash -c "$command") >/dev/null 2>&1 || status=$?
    cp "$out/SHA256SUMS" "$tmp/check/SHA256SUMS"
    [ $status -ne 0 ] || fail "$tool accepts a changed SHA256SUMS"
    prose 'Get kov' | grep -q "exits $status when a byte" ||
        fail "$tool exits $status on a changed byte; the README does not say so"
    echo "$tool: verified; a changed byte: refused (status $status)"
done

# what else the README says gives 255: a wrong namespace, a wrong key
ssh-keygen -q -t ed25519 -N '' -C other@example.org -f "$tmp/other-key"
for wrong in "namespace:${verify_ssh/-n kov-release/-n other}" \
    "key:${verify_ssh/-f allowed_signers/-f other_signers}"; do
    sed "s|ssh-ed25519 [^ ]*|$(cut -d' ' -f1,2 "$tmp/other-key.pub")|" \
        "$tmp/check/allowed_signers" >"$tmp/check/other_signers"
    status=0
    (cd "$tmp/check" && bash -c "${wrong#*:}") >/dev/null 2>&1 || status=$?
    [ $status -eq 255 ] || fail "ssh-keygen -Y verify with a wrong ${wrong%%:*} exits $status, not 255"
done
echo "ssh-keygen: a wrong namespace or key: refused, status 255"

echo "RPM packages:"
for rpm in "$out"/*.rpm; do
    files=$(rpm -qlp "$rpm")
    for want in /usr/bin/kov /usr/share/man/man1/kov.1.gz /usr/share/licenses/kov/LICENSE; do
        grep -qx "$want" <<<"$files" || fail "${rpm##*/} holds no $want"
    done
    [ "$(rpm -qp --qf '%{name} %{version} %{release} %{license} %{buildhost} %{buildtime}' "$rpm")" = \
        "kov 3.0 1 MIT kov.example.org $(git log -1 --format=%ct)" ] ||
        fail "${rpm##*/}: name, version, licence, build host or time: $(rpm -qip "$rpm")"
    [ -z "$(rpm -qp --requires "$rpm" | grep -v '^rpmlib(')" ] ||
        fail "${rpm##*/} depends on $(rpm -qp --requires "$rpm" | grep -v '^rpmlib(')"
done
rpmlint -c packaging/rpmlint.toml "$out"/*.rpm >"$tmp/rpmlint.log" 2>&1 ||
    { cat "$tmp/rpmlint.log"; fail "rpmlint finds errors"; }
tail -n 1 "$tmp/rpmlint.log"
echo "image index:"
archive=oci-archive:$out/kov-3.0-oci.tar:3.0
tar -xOf "$out/kov-3.0-oci.tar" index.json | jq -e '.manifests | length == 1 and
    .[0].mediaType == "application/vnd.oci.image.index.v1+json" and
    .[0].annotations["org.opencontainers.image.ref.name"] == "3.0"' >/dev/null ||
    fail "the archive does not hold one index tagged 3.0"
listed=$(skopeo inspect --raw "$archive" | jq -r '.manifests[].platform |
    [.os, .architecture, .variant // empty] | join("/")')
echo "$listed"
want=$(for row in "${rows[@]}"; do read -r name platform rest <<<"$row"; echo "$platform"; done)
[ "$listed" = "$want" ] || fail "the index lists other platforms than those released"

echo "each platform's image:"
for row in "${rows[@]}"; do
    read -r name platform arch emulator _uname <<<"$row"
    IFS=/ read -r os architecture variant <<<"$platform"
    image=oci:$tmp/image-$name:3.0
    skopeo copy -q --override-os "$os" --override-arch "$architecture" \
        ${variant:+--override-variant "$variant"} "$archive" "$image"
    skopeo inspect --config "$image" | jq -e --arg a "$architecture" --arg v "$variant" \
        --arg c "$commit" '.os == "linux" and .architecture == $a and
        (.variant // "") == $v and .config.Entrypoint == ["/kov"] and
        .config.Labels["org.opencontainers.image.version"] == "3.0" and
        .config.Labels["org.opencontainers.image.revision"] == $c' >/dev/null ||
        fail "$platform: wrong platform, entrypoint or labels in $(skopeo inspect --config "$image")"
    umoci unpack --rootless --image "${image#oci:}" "$tmp/bundle-$name" >/dev/null
    root=$tmp/bundle-$name/rootfs
    [ "$(cd "$root" && find . -mindepth 1)" = ./kov ] || fail "$platform: the image holds more than /kov"
    [ "$(stat -c %a "$root/kov")" = 755 ] || fail "$platform: /kov is not mode 755"
    cmp "$root/kov" "$out/kov-3.0-linux-$name" || fail "$platform: /kov is not the release binary"
    echo "$platform: /kov, the release binary"
done

# The README's own build of one platform's image from the Containerfile and
# the release binaries, stamped as the release is: the same layer.
read -r name platform rest <<<"${rows[-1]}"
buildah=(buildah --root "$tmp/storage" --runroot "$tmp/run" --storage-driver vfs)
(cd "$tmp/one/kov" && "${buildah[@]}" build --quiet --platform "$platform" \
    --timestamp "$(git log -1 --format=%ct)" --omit-history --identity-label=false \
    --build-arg REVISION="$commit" -t localhost/mine -f Containerfile "$out") >/dev/null
"${buildah[@]}" push --quiet localhost/mine "oci:$tmp/mine:3.0"
IFS=/ read -r os architecture variant <<<"$platform"
layers() { skopeo inspect --config "$@" | jq -c .rootfs.diff_ids; }
mine=$(layers "oci:$tmp/mine:3.0")
released=$(layers --override-arch "$architecture" ${variant:+--override-variant "$variant"} "$archive")
[ "$mine" = "$released" ] ||
    fail "$platform: the Containerfile built by hand gives the layers $mine, the release $released"
echo "$platform: the Containerfile built by hand gives the release's layer, $released"
[ "$(skopeo inspect --config "oci:$tmp/mine:3.0" | jq -r '.config.Labels["org.opencontainers.image.revision"]')" = "$commit" ] ||
    fail "the Containerfile with --build-arg REVISION does not label the image with the commit"
echo "$platform: and with --build-arg REVISION, the commit's label"

# The README's pick of a binary by uname -m and the byte order of /bin/sh,
# for each platform released, and for the other byte order of each MIPS one
# (where there is no such build, it must say so and fail): run as written,
# with uname answering for that processor and one of that processor's ELF
# files as /bin/sh, in a mount namespace of its own.
pick=$(section 'Get kov' | grep -o 'p=$(case $(uname -m).* esac)')
[ -n "$pick" ] || fail "no p=\$(case \$(uname -m) ... esac) in the README's \"Get kov\""
mkdir "$tmp/uname"
# (not /bin/sh, which is the ELF file below)
# shellcheck disable=SC2016
printf '#!/bin/bash\necho "$KOV_UNAME"\n' >"$tmp/uname/uname"
chmod +x "$tmp/uname/uname"
pick_for() {
    local machine=$1 elf=$2
    KOV_UNAME=$machine PATH=$tmp/uname:$PATH in_mount_ns bash -c \
        'mount --bind "$1" /bin/sh && eval "$2" && echo "$p"' bash "$elf" "$pick"
}
in_mount_ns() {
    local userns=()
    [ "$(id -u)" -eq 0 ] || userns=(--map-root-user)
    unshare --mount "${userns[@]}" -- "$@"
}
declare -A build_of
for row in "${rows[@]}"; do
    read -r name _platform _arch _emulator machine order <<<"$row"
    build_of[$machine-$order]=$name
done
for row in "${rows[@]}"; do
    read -r name _platform _arch _emulator machine order <<<"$row"
    got=$(pick_for "$machine" "$out/kov-3.0-linux-$name" 2>"$tmp/pick.err") ||
        fail "the README picks nothing for $machine: $(cat "$tmp/pick.err")"
    [ "$got" = "$name" ] || fail "the README picks '$got' for $machine, not $name"
    [[ $machine == mips* ]] || continue
    other=$((3 - order))
    [ -z "${build_of[$machine-$other]:-}" ] || continue
    # the same file with the other byte order in its header
    { head -c 5 "$out/kov-3.0-linux-$name"; printf "\\$other"; tail -c +7 "$out/kov-3.0-linux-$name"; } \
        >"$tmp/other-order"
    if got=$(pick_for "$machine" "$tmp/other-order" 2>"$tmp/pick.err"); then
        fail "the README picks '$got' for $machine of the other byte order, which has no build"
    fi
    [ -s "$tmp/pick.err" ] || fail "the README's pick says nothing for $machine of the other byte order"
    echo "$machine, byte order $other: '$(cat "$tmp/pick.err")', and no download"
done
echo "the README's pick: right for every platform released"

# The README's download for this machine, as it gives it, from the release
# folder as url: the binary, the checksums and the signature, checked before
# anything is installed; then the install, as root, into a /usr/local/bin of
# a mount namespace's own.
native=
for row in "${rows[@]}"; do
    read -r name _platform _arch emulator _machine _order <<<"$row"
    [ "$emulator" != - ] || native=$name
done
if [ -n "$native" ]; then
    download=$(section 'Get kov' | awk '/^    p=\$\(case/ { on = 1 } on && !/^    / { exit } on { print substr($0, 5) }')
    install_line=$(readme_commands 'Get kov' 'install -m 0755')
    [ -n "$download" ] && [ -n "$install_line" ] || fail "no download or install lines in the README's \"Get kov\""
    grep -q 'ssh-keygen -Y verify' <<<"$download" && grep -q 'sha256sum -c' <<<"$download" ||
        fail "the README's download does not check the signature and the checksums"
    [ "$(grep -n 'ssh-keygen -Y verify' <<<"$download" | cut -d: -f1)" -lt \
        "$(grep -n 'sha256sum -c' <<<"$download" | cut -d: -f1)" ] ||
        fail "the README's download checks the checksums before their signature"
    ! grep -q install <<<"$download" || fail "the README's download installs before the checks"
    prose 'Get kov' | grep -q 'as root' || fail "the README does not say that the install needs root"
    mkdir "$tmp/download"
    (cd "$tmp/download" && bash -c "$allowed" && url=file://$out bash -c "$download") >"$tmp/download.log" 2>&1 ||
        { cat "$tmp/download.log"; fail "the README's download and checks fail"; }
    [ "$(ls "$tmp/download")" = "$(sorted allowed_signers SHA256SUMS SHA256SUMS.sig "kov-3.0-linux-$native")" ] ||
        fail "the README's download fetches $(ls "$tmp/download" | tr '\n' ' ')"
    cmp "$tmp/download/kov-3.0-linux-$native" "$out/kov-3.0-linux-$native"
    # the same with a changed SHA256SUMS: the chain stops at the signature
    mkdir "$tmp/bad" && cp -r "$out" "$tmp/bad/release" && cp "$tmp/tampered" "$tmp/bad/release/SHA256SUMS"
    ! (cd "$tmp/bad" && bash -c "$allowed" && url=file://$tmp/bad/release bash -c "$download") \
        >/dev/null 2>&1 || fail "the README's download goes on with a changed SHA256SUMS"
    (cd "$tmp/download" && p=$native in_mount_ns bash -c \
        'mount -t tmpfs tmpfs /usr/local/bin && eval "$1" && cmp /usr/local/bin/kov "kov-3.0-linux-$p" &&
         [ "$(stat -c %a /usr/local/bin/kov)" = 755 ]' bash "$install_line") ||
        fail "the README's install fails"
    echo "the README's download: fetched, signature and checksum checked, refused when changed; installed as root"
fi

# packaging/release with a tool missing: it says which and how to install
# it, before it builds anything, and leaves no folder; with a step that
# fails at the very end, it leaves none either. (A PATH of links to every
# command but the one taken away, or with it failing.)
broken_path() {
    local dir=$1 tool=$2 how=$3
    tests/path-without "$dir" "$tool"
    [ "$how" = missing ] || printf '#!/bin/sh\necho "%s: broken on purpose" >&2\nexit 1\n' "$tool" >"$dir/$tool"
    [ "$how" = missing ] || chmod +x "$dir/$tool"
}
# (a row: the tool, how it is broken, and the package that has it where
# its name is another)
for what in "buildah missing" "minisign missing" "skopeo failing" "createrepo_c missing createrepo-c" \
    "rpmsign missing rpm"; do
    read -r tool how package <<<"$what"
    package=${package:-$tool}
    broken_path "$tmp/path-$tool" "$tool" "$how"
    status=0
    (cd "$tmp/one/kov" && PATH=$tmp/path-$tool KOV_MINISIGN_KEY="$tmp/minisign.key" KOV_OPENPGP_KEY="$tmp/openpgp.pgp" \
        packaging/release "$tmp/broken-$tool") >"$tmp/broken.log" 2>&1 || status=$?
    [ $status -ne 0 ] || fail "packaging/release with $tool $how succeeds"
    leftovers=$(cd "$tmp" && ls -d broken-"$tool"* 2>/dev/null || true)
    [ -z "$leftovers" ] || fail "packaging/release with $tool $how leaves $leftovers"
    if [ "$how" = missing ]; then
        grep -q "not found: $tool" "$tmp/broken.log" && grep -q "apt-get install $package" "$tmp/broken.log" ||
            fail "packaging/release with no $tool says: $(cat "$tmp/broken.log")"
        [ "$(wc -l <"$tmp/broken.log")" -eq 2 ] || fail "packaging/release with no $tool says more: $(cat "$tmp/broken.log")"
        echo "$tool missing: '$(head -n 1 "$tmp/broken.log")', nothing built, no folder"
    else
        echo "$tool failing: status $status, no folder left"
    fi
done

echo "the apt and dnf repositories, from the README:"
# The scratch roots are overlays of this machine's own system, which apt
# and dnf change: in a plain user's namespace the machine's files belong to
# no one it maps, and cannot be changed, even in an overlay.
if [ "$(id -u)" -eq 0 ]; then
    tests/netns --mount tests/release-repos.sh "$out" "$tmp/repos" "$tmp/openpgp.pgp" "$tmp/other-openpgp.pgp" \
        "$tmp/one/kov" || fail "the repositories fail"
else
    echo "the apt and dnf repositories: SKIPPED: installing into a scratch root of this machine's system needs root, and this is uid $(id -u)"
fi
echo "without KOV_OPENPGP_KEY, for one platform:"
read -r name _rest <<<"${rows[0]}"
(cd "$tmp/one/kov" && KOV_PLATFORMS=$name packaging/release "$tmp/unsigned") >"$tmp/unsigned.log" ||
    { cat "$tmp/unsigned.log"; fail "packaging/release without KOV_OPENPGP_KEY fails"; }
grep -q '^no repository signatures: set KOV_OPENPGP_KEY' "$tmp/unsigned.log" ||
    fail "packaging/release without KOV_OPENPGP_KEY does not say that it signed no repository"
for s in apt/dists/stable/InRelease apt/dists/stable/Release.gpg rpm/repodata/repomd.xml.asc \
    kov-archive-keyring.pgp kov-archive-keyring.asc; do
    [ ! -e "$tmp/unsigned/$s" ] || fail "$s made without KOV_OPENPGP_KEY"
done
for rpm in "$tmp/unsigned"/rpm/*.rpm; do
    [ "$(rpm -qp --qf '%{SIGPGP:pgpsig}%{RSAHEADER:pgpsig}%{DSAHEADER:pgpsig}' "$rpm" 2>/dev/null)" = "(none)(none)(none)" ] ||
        fail "${rpm##*/} signed without KOV_OPENPGP_KEY"
done
[ -f "$tmp/unsigned/apt/dists/stable/Release" ] && [ -f "$tmp/unsigned/rpm/repodata/repomd.xml" ] ||
    fail "no indexes made without KOV_OPENPGP_KEY"
echo "no signatures, the indexes made: $(grep '^no repository' "$tmp/unsigned.log")"

echo "each platform's image under podman, from the README:"
failed=()
tests/netns --mount --own-root tests/release-containers.sh podman "$out" "$tmp/podman-test" \
    "${rows[@]}" || failed+=(podman)
echo "the images of this kernel's own platforms under docker, from the README:"
if [ "$(id -u)" -eq 0 ]; then
    tests/netns --mount tests/release-containers.sh docker "$out" "$tmp/docker-test" \
        "${rows[@]}" || failed+=(docker)
else
    echo "docker: SKIPPED: dockerd needs root, and this is uid $(id -u)"
fi
[ ${#failed[@]} -eq 0 ] || fail "an image failed under ${failed[*]}"
echo "release: ok"
