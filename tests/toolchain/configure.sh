#!/usr/bin/env bash
# The processor a build is for comes from its compiler, not from the
# machine: each row configures kov from the sources in $1 with a uname on
# PATH that names another machine and the compiler given (a 32-bit userland
# on a 64-bit kernel, and the like), builds it, and checks the unit that is
# compiled, the processor its version text names and the package's
# architecture. A compiler that is no processor's stops the configure with
# a message that names the file processors; one too old, with one that
# names it and the version it needs; one that cannot build for the
# processor (Clang given a toolchain file), with what it lacks. Every build
# type gives the same kov. A row whose compiler or emulator is not
# installed is skipped (tests/run's lint and cross stages
# install them). It runs each kov built (-v, which sends nothing), in a
# network namespace of its own (where the machine has more than loopback,
# it starts itself again in a new one) and under a bound on its processes
# (tests/lib/bound).
# usage: tests/toolchain/configure.sh SOURCE_DIR
set -euo pipefail
if ip -o link show | grep -qv ': lo:'; then
    exec "$(dirname "$0")/../lib/netns" "$0" "$@"
fi
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# uname -m as the machine named in $KOV_FAKE_MACHINE; the rest as it is.
mkdir "$work/bin"
cat >"$work/bin/uname" <<'FAKE'
#!/bin/sh
case "$*" in
-m|-p) echo "$KOV_FAKE_MACHINE" ;;
*) exec /usr/bin/uname "$@" ;;
esac
FAKE
chmod +x "$work/bin/uname"

# A GCC 11 and a Clang 13 as CMake sees them: the version macros one lower
# than the oldest that kov takes.
cat >"$work/bin/g++-11" <<'OLD'
#!/bin/sh
exec g++ -U__GNUC__ -D__GNUC__=11 "$@"
OLD
cat >"$work/bin/clang++-13" <<'OLD'
#!/bin/sh
exec clang++ -U__clang_major__ -D__clang_major__=13 "$@"
OLD
chmod +x "$work/bin/g++-11" "$work/bin/clang++-13"

# The emulator that runs a Debian architecture's kov here (processors).
emulator_of() {
    awk -v arch="$1" '!/^#/ && $1 == arch { if ($6 != "-") print $6 }' "$src/processors"
}

# machine (uname -m)  compiler  flags  package  unit  version text's processor
# (package "-": no processor's compiler, as big-endian POWER's for ELFv1,
# its default, is; "old": a compiler too old)
rows='
x86_64   i686-linux-gnu-g++          -      i386     i386     i686
mips64   mipsel-linux-gnu-g++        -      mipsel   mips     mips
mips64   mips-linux-gnu-g++          -      mips     mips     mips
aarch64  arm-linux-gnueabihf-g++     -      armhf    arm      armv7l
armv7l   arm-linux-gnueabi-g++       -      armel    arm      armv5tel
i686     x86_64-linux-gnu-g++        -      amd64    x86_64   x86_64
x86_64   aarch64-linux-gnu-g++       -      arm64    aarch64  aarch64
mips     mips64el-linux-gnuabi64-g++ -      mips64el mips64   mips64
mips64   mips64-linux-gnuabi64-g++   -      mips64   mips64   mips64
ppc64    powerpc64-linux-gnu-g++     -      -        -        -
x86_64   g++                 -U__x86_64__   -        -        -
x86_64   clang++                     -      amd64    x86_64   x86_64
x86_64   clang++-19                  -      amd64    x86_64   x86_64
x86_64   g++-11                      -      old      -        -
x86_64   clang++-13                  -      old      -        -
'

# A Clang given a processor's toolchain file that it cannot build for: the
# configure stops with the compiler's name and what it said.
# toolchain file (cmake/)  clang  what the stop says
stops='
s390x-linux-gnu        clang++-14  cannot build kov for s390x: .* unknown emulation: elf64_s390
loongarch64-linux-gnu  clang++-14  clang[+][+]-14.* unknown target triple .loongarch64
'

# One row, in its own folder; its log in $work/<n>.log, the last line saying
# what was wrong.
row() {
    local n=$1 machine=$2 cxx=$3 flags=$4 deb=$5 unit=$6 cpu=$7
    local dir=$work/build-$n
    [ "$flags" != - ] || flags=
    if ! PATH="$work/bin:$PATH" KOV_FAKE_MACHINE=$machine CXX=$cxx CXXFLAGS=$flags \
            cmake -S "$src" -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$dir.configure" 2>&1; then
        if [ "$deb" = - ] && tr -s ' \n' '  ' <"$dir.configure" | grep -q "no processor in the file processors"; then
            echo "stopped, naming processors"
            return
        fi
        local said
        said=$(tr -s ' \n' '  ' <"$dir.configure")
        if [ "$deb" = old ] && grep -qF "/$cxx (" <<<"$said" &&
                grep -qE "\((GNU 11|Clang 13)[.0-9]*\) is too old: kov needs (GNU 12|Clang 14) or later" <<<"$said"; then
            echo "stopped: too old"
            return
        fi
        cat "$dir.configure"
        echo "the configure failed"
        return 1
    fi
    if [ "$deb" = - ] || [ "$deb" = old ]; then
        echo "configured with a compiler that should have stopped it"
        return 1
    fi
    cmake --build "$dir" >/dev/null
    local units
    units=$(grep -o '"file": *"[^"]*/limbs/kov/arch/[a-z0-9_]*\.cpp"' "$dir/compile_commands.json" |
        grep -v '/mem\.cpp"' | sed 's|.*/arch/||; s|\.cpp"||' | sort -u | tr '\n' ' ')
    [ "$units" = "$unit " ] || { echo "compiled arch/ $units, not $unit"; return 1; }
    local version
    # shellcheck disable=SC2046
    version=$("$src/tests/lib/bound" $(emulator_of "$deb") "$dir/kov" -v)
    case "$version" in
    "drelk-kov 3.0 pure VEK $cpu Linux "*) ;;
    *) echo "kov -v says: $version"; return 1 ;;
    esac
    (cd "$dir" && cpack -G DEB >/dev/null)
    local got
    got=$(dpkg-deb -f "$dir/kov_3.0_$deb.deb" Architecture 2>&1) || got="no kov_3.0_$deb.deb"
    [ "$got" = "$deb" ] || { echo "the package is $got, not $deb"; return 1; }
    echo "ok: $unit, $cpu, $deb"
}

n=0 ran=0 failed=0
declare -a pids=() names=()
while read -r machine cxx flags deb unit cpu; do
    [ -n "$machine" ] || continue
    n=$((n + 1))
    runner=$cxx
    [ "$deb" = - ] || runner="$cxx $(emulator_of "$deb")"
    missing=$(for p in $runner; do PATH="$work/bin:$PATH" command -v "$p" >/dev/null || echo "$p"; done)
    if [ -n "$missing" ]; then
        echo "$machine with $cxx: skipped, not installed:" $missing
        continue
    fi
    row "$n" "$machine" "$cxx" "$flags" "$deb" "$unit" "$cpu" >"$work/$n.log" 2>&1 &
    pids+=($!) names+=("$n:$machine with $cxx $([ "$flags" = - ] || echo "$flags")")
done <<<"$rows"

# One toolchain row: the configure must stop, saying what the row says.
stop_row() {
    local n=$1 toolchain=$2 clang=$3 says=$4 dir=$work/build-$1
    if cmake -S "$src" -B "$dir" --toolchain "$src/cmake/$toolchain.cmake" -DKOV_CLANG="$clang" \
            >"$dir.configure" 2>&1; then
        echo "configured, with $clang for $toolchain"
        return 1
    fi
    tr -s ' \n' '  ' <"$dir.configure" | grep -qE "$says" ||
        { cat "$dir.configure"; echo "stopped, but without: $says"; return 1; }
    echo "stopped: $says"
}
while read -r toolchain clang says; do
    [ -n "$toolchain" ] || continue
    n=$((n + 1))
    # the Clang and its lld, which the toolchain file links with
    missing=$(for p in "$clang" "ld.lld-${clang#clang++-}"; do command -v "$p" >/dev/null || echo "$p"; done)
    if [ -n "$missing" ]; then
        echo "$toolchain with $clang: skipped, not installed:" $missing
        continue
    fi
    stop_row "$n" "$toolchain" "$clang" "$says" >"$work/$n.log" 2>&1 &
    pids+=($!) names+=("$n:cmake/$toolchain.cmake with $clang")
done <<<"$stops"
# The build types that packagers and IDEs pick (Debian's dh: None; Fedora's
# %cmake: a release type; an IDE: Debug): kov's own options are its own, so
# each gives the bytes that the build with none gives, by GCC and by Clang.
# (That the tests build at each type, warnings as errors, is the lint's.)
types_row() {
    local n=$1 cxx=$2 type want= got
    for type in "" None Debug Release RelWithDebInfo MinSizeRel; do
        local dir=$work/build-$n-${type:-none-given}
        CXX=$cxx cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE="$type" >"$dir.configure" 2>&1 ||
            { cat "$dir.configure"; echo "the configure failed for build type '$type'"; return 1; }
        cmake --build "$dir" --target kov >/dev/null
        got=$(sha256sum <"$dir/kov")
        [ -n "$want" ] || want=$got
        [ "$got" = "$want" ] || { echo "build type '$type' gives another kov"; return 1; }
    done
    echo "ok: the same kov at every build type, ${want%% *}"
}
for cxx in g++ clang++; do
    n=$((n + 1))
    if ! command -v "$cxx" >/dev/null; then
        echo "build types with $cxx: skipped, not installed: $cxx"
        continue
    fi
    types_row "$n" "$cxx" >"$work/$n.log" 2>&1 &
    pids+=($!) names+=("$n:build types with $cxx")
done
for i in "${!pids[@]}"; do
    ran=$((ran + 1))
    if wait "${pids[$i]}"; then
        echo "${names[$i]#*:}: $(tail -n 1 "$work/${names[$i]%%:*}.log")"
    else
        failed=$((failed + 1))
        echo "${names[$i]#*:}: FAILED"
        cat "$work/${names[$i]%%:*}.log"
    fi
done
[ "$ran" -gt 0 ] || { echo "no compiler of any row is installed"; exit 77; }
[ "$failed" -eq 0 ]
