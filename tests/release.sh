#!/usr/bin/env bash
# The release as a user gets it: packaging/release run from two fresh clones
# of HEAD, in different folders, a moment apart, one with a throwaway key and
# a strict umask; then every file, the checksums, the signature, the image
# index and each platform's image, unpacked and run from an empty root
# against dnsmasq in a network namespace of our own.
# usage: tests/release.sh   (KOV_PLATFORMS as for packaging/release)
set -euo pipefail
cd "$(dirname "$0")/.."
tests/need tests/release.sh buildah skopeo umoci jq openssh-client git dnsmasq-base \
    qemu-user-static

# From the table of processors, each platform released: its name in the
# release (the platform without "linux/", with - for /), the container
# platform, the Debian architecture, the emulator ("-": runs here) and
# uname -m.
rows=()
while read -r arch _triple uname _unit platform emulator _rest; do
    name=${platform#linux/}
    name=${name//\//-}
    [ -z "${KOV_PLATFORMS:-}" ] || [[ " $KOV_PLATFORMS " == *" $name "* ]] || continue
    rows+=("$name $platform $arch $emulator $uname")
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
ssh-keygen -q -t ed25519 -N '' -C kov@example.org -f "$tmp/key"

echo "release from $tmp/one/kov, signed:"
(cd "$tmp/one/kov" && KOV_SIGNING_KEY="$tmp/key" packaging/release "$tmp/out")
sleep 2
echo "release again from $tmp/two/somewhere/else/kov, umask 077, another zone, no key:"
(cd "$tmp/two/somewhere/else/kov" && umask 077 &&
    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 packaging/release "$tmp/again") | tee "$tmp/again.log"

out=$tmp/out
expected=(SHA256SUMS SHA256SUMS.sig kov-3.0-oci.tar)
for row in "${rows[@]}"; do
    read -r name platform arch emulator _uname <<<"$row"
    expected+=("kov-3.0-linux-$name" "kov_3.0_$arch.deb")
done
sorted() { printf '%s\n' "$@" | sort; }
[ "$(ls "$out")" = "$(sorted "${expected[@]}")" ] ||
    fail "the release holds $(ls "$out" | tr '\n' ' '), not $(sorted "${expected[@]}" | tr '\n' ' ')"
[ "$(awk '{print $2}' "$out/SHA256SUMS" | sort)" = "$(sorted "${expected[@]:2}")" ] ||
    fail "SHA256SUMS does not cover every other file"
(cd "$out" && sha256sum --strict --quiet -c SHA256SUMS) || fail "sha256sum -c fails"

echo "the same bytes from the other clone:"
[ ! -e "$tmp/again/SHA256SUMS.sig" ] || fail "signed without a key"
grep -q '^not signed' "$tmp/again.log" || fail "does not say that it did not sign"
diff -r -x SHA256SUMS.sig "$out" "$tmp/again" || fail "two clones give different files"
(cd "$out" && stat -c '%a %Y %n' ./*) | grep -v SHA256SUMS.sig >"$tmp/stat.one"
(cd "$tmp/again" && stat -c '%a %Y %n' ./*) >"$tmp/stat.two"
diff "$tmp/stat.one" "$tmp/stat.two" || fail "two clones give different modes or times"
grep -c . "$tmp/stat.two" | sed 's/$/ files, identical/'

echo "signature:"
echo "kov@example.org namespaces=\"kov-release\" $(cat "$tmp/key.pub")" >"$tmp/allowed_signers"
verify() {
    ssh-keygen -Y verify -f "$tmp/allowed_signers" -I kov@example.org -n kov-release \
        -s "$out/SHA256SUMS.sig" <"$1"
}
verify "$out/SHA256SUMS" || fail "ssh-keygen -Y verify refuses the signature"
# the first figure of the first checksum changed
first=$(head -c 1 "$out/SHA256SUMS")
{ [ "$first" = 0 ] && printf 1 || printf 0; tail -c +2 "$out/SHA256SUMS"; } >"$tmp/tampered"
[ "$(cmp -l "$out/SHA256SUMS" "$tmp/tampered" | wc -l)" -eq 1 ] || fail "the tampered copy is not one byte off"
! verify "$tmp/tampered" 2>/dev/null || fail "ssh-keygen -Y verify accepts a changed SHA256SUMS"
echo "a changed byte: refused"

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
    -t mine -f Containerfile "$out") >/dev/null
"${buildah[@]}" push --quiet mine "oci:$tmp/mine:3.0"
IFS=/ read -r os architecture variant <<<"$platform"
layers() { skopeo inspect --config "$@" | jq -c .rootfs.diff_ids; }
mine=$(layers "oci:$tmp/mine:3.0")
released=$(layers --override-arch "$architecture" ${variant:+--override-variant "$variant"} "$archive")
[ "$mine" = "$released" ] ||
    fail "$platform: the Containerfile built by hand gives the layers $mine, the release $released"
echo "$platform: the Containerfile built by hand gives the release's layer, $released"

# The README's pick of a binary by uname -m, for each processor's name there;
# where it reads the byte order from /bin/sh's ELF header (uname -m says mips
# in both), it reads that platform's released binary instead.
pick=$(grep -o 'case $(uname -m) in .* esac' README.md | sed 's/\$(uname -m)/$1/g; s|/bin/sh|"$2"|g')
for row in "${rows[@]}"; do
    read -r name _platform _arch _emulator machine <<<"$row"
    picked=$(bash -c "$pick" bash "$machine" "$out/kov-3.0-linux-$name")
    [ "$picked" = "$name" ] || fail "the README picks '$picked' for $machine, not $name"
done
echo "the README's uname -m pick: right for every platform released"

# The README's steps for a user on this machine: check one download, load the
# image and take /kov into an image of one's own with its Dockerfile lines.
if [[ " ${rows[*]} " == *" amd64 linux/amd64 "* ]]; then
    mkdir "$tmp/download"
    cp "$out/SHA256SUMS" "$out/kov-3.0-linux-amd64" "$tmp/download/"
    (cd "$tmp/download" && sha256sum -c SHA256SUMS --ignore-missing) ||
        fail "the README's check of one download fails"
    skopeo copy -q "$archive" "containers-storage:[vfs@$tmp/storage+$tmp/run]localhost/kov:3.0"
    mkdir "$tmp/app"
    { echo "FROM scratch"; grep -E '^    (COPY --from=kov:3.0 |HEALTHCHECK .*/usr/local/bin/kov)' README.md |
        sed 's/^    //'; } >"$tmp/app/Dockerfile"
    [ "$(wc -l <"$tmp/app/Dockerfile")" -eq 3 ] || fail "no COPY --from and HEALTHCHECK lines in the README"
    "${buildah[@]}" build --quiet --format docker -t app "$tmp/app" >/dev/null
    "${buildah[@]}" push --quiet app "oci:$tmp/app-image:x"
    "${buildah[@]}" inspect app | jq -e '.Docker.config.Healthcheck.Test[0] == "CMD"' >/dev/null ||
        fail "the README's health check is not in exec form"
    umoci unpack --rootless --image "$tmp/app-image:x" "$tmp/app-bundle" >/dev/null
    cmp "$tmp/app-bundle/rootfs/usr/local/bin/kov" "$out/kov-3.0-linux-amd64" ||
        fail "COPY --from=kov:3.0 does not give the release binary"
    echo "the README's download check, image load and COPY --from: the release binary"
fi

# A lookup from each unpacked root, its emulator beside the binary, against
# dnsmasq on 127.0.0.2.
lookups() {
    local tmp=$1 row name platform arch emulator
    shift
    # both live in /usr/sbin, which a user's PATH may leave out
    local PATH=$PATH:/usr/sbin:/sbin
    dnsmasq --conf-file=tests/dnsmasq.conf --listen-address=127.0.0.2 2>/dev/null &
    local server=$! failed=0 tries=0
    for row in "$@"; do
        read -r name platform arch emulator _uname <<<"$row"
        local root=$tmp/bundle-$name/rootfs run=(/kov)
        if [ "$emulator" != - ]; then
            cp "$(command -v "$emulator")" "$root/"
            run=("/$emulator" /kov)
        fi
        local got=
        while :; do # until dnsmasq answers the first
            got=$(chroot "$root" "${run[@]}" one.kov.test @127.0.0.2) && break
            [ $((tries += 1)) -lt 50 ] || break
            sleep 0.1
        done
        tries=50
        if [ "$got" = 192.0.2.1 ]; then
            echo "$platform: looked up from the image's root"
        else
            echo "$platform: the lookup from the image's root gave '$got'" >&2
            failed=1
        fi
    done
    kill "$server"
    wait "$server" || true
    return $failed
}
export -f lookups
tests/netns bash -c 'lookups "$@"' bash "$tmp" "${rows[@]}" || fail "a lookup from an image failed"
echo "release: ok"
