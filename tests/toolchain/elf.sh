#!/usr/bin/env bash
# The shipped file: a static executable for the processor named (by its
# Debian architecture), with no interpreter, no segment both writable and
# executable, a non-executable stack, stripped, and at most its size cap: a
# page for a port, and for the first two what they were before the
# fallbacks for older kernels, and 64 bytes more; for alpha, whose EV4
# baseline loads and stores no single byte (CONTRIBUTING.md), its size
# today and 64 bytes more. The compiler that built
# it, GNU (the default) or Clang, has the same checks but for the cap: for
# Clang a page, but where its code does not fit one (CONTRIBUTING.md says
# why), its size with Clang 14 today and 64 bytes more.
# usage: elf.sh KOV ARCH [GNU|Clang]
set -euo pipefail
kov=$1 arch=$2 compiler=${3:-GNU}
fail() { echo "$kov: $*"; readelf -hlAW "$kov"; exit 1; }
# ELF class, byte order, machine, what the flags must say and what the
# processor's attributes must (32-bit MIPS: no FPU asked for, as the cores of
# many routers have none).
attrs=
case $arch in
    amd64)    header=(ELF64 little 'Advanced Micro Devices X86-64' '') max=2752 ;;
    x32)      header=(ELF32 little 'Advanced Micro Devices X86-64' '') max=4096 ;;
    arm64)    header=(ELF64 little AArch64 '') max=3120 ;;
    armhf)    header=(ELF32 little ARM 'hard-float ABI') max=4096 ;;
    armel)    header=(ELF32 little ARM 'soft-float ABI') max=4096 ;;
    i386)     header=(ELF32 little 'Intel 80386' '') max=4096 ;;
    ppc64el)  header=(ELF64 little PowerPC64 abiv2) max=4096 ;;
    s390x)    header=(ELF64 big 'IBM S/390' '') max=4096 ;;
    riscv64)  header=(ELF64 little RISC-V '') max=4096 ;;
    mips64el) header=(ELF64 little 'MIPS R3000' '') max=4096 ;;
    mips64)   header=(ELF64 big 'MIPS R3000' '') max=4096 ;;
    ppc64)    header=(ELF64 big PowerPC64 abiv2) max=4096 ;;
    powerpc)  header=(ELF32 big PowerPC '') max=4096 ;;
    sparc64)  header=(ELF64 big 'Sparc v9' '') max=4096 ;;
    m68k)     header=(ELF32 big MC68000 '') max=4096 ;;
    alpha)    header=(ELF64 little Alpha '') max=5016 ;;
    sh4)      header=(ELF32 little 'Renesas / SuperH SH' '0x9, sh4') max=4096 ;;
    hppa)     header=(ELF32 big HPPA 'PA-RISC 1.1') max=4096 ;;
    mipsel)   header=(ELF32 little 'MIPS R3000' o32) max=4096 attrs='FP ABI: Soft float' ;;
    mips)     header=(ELF32 big 'MIPS R3000' o32) max=4096 attrs='FP ABI: Soft float' ;;
    loong64)  header=(ELF64 little LoongArch 'DOUBLE-FLOAT, OBJ-v1') max=4096 ;;
    *) fail "unknown processor $arch" ;;
esac
case $compiler/$arch in
    GNU/*) ;;
    Clang/ppc64el) max=4264 ;;
    Clang/ppc64) max=4328 ;;
    Clang/powerpc) max=4224 ;;
    Clang/sparc64) max=5008 ;;
    Clang/mips64el|Clang/mips64) max=4632 ;;
    Clang/mipsel) max=4484 ;;
    Clang/mips) max=4500 ;;
    Clang/*) max=4096 ;;
    *) fail "unknown compiler $compiler" ;;
esac
h=$(readelf -hW "$kov")
grep -qE "^ +Class: +${header[0]}\$" <<<"$h" || fail "not ${header[0]}, as $arch is"
grep -qE "^ +Data: +2's complement, ${header[1]} endian\$" <<<"$h" || fail "not ${header[1]}-endian, as $arch is"
grep -qE "^ +Machine: +${header[2]}\$" <<<"$h" || fail "not built for $arch"
grep -E '^ +Flags: ' <<<"$h" | grep -qF "${header[3]}" || fail "its flags lack ${header[3]}"
! grep -E '^ +Flags: ' <<<"$h" | grep -qw 'cpic' ||
    fail "its flags say it makes position-independent calls (cpic), which kov never does"
[ -z "$attrs" ] || readelf -AW "$kov" | grep -qxF "$attrs" || fail "its attributes lack $attrs"
ph=$(readelf -lW "$kov")
grep -q 'Elf file type is EXEC' <<<"$ph" || fail "not a static executable"
! grep -qE '^ +(INTERP|DYNAMIC) ' <<<"$ph" || fail "asks for a dynamic loader"
! grep -E '^ +LOAD ' <<<"$ph" | grep -q 'WE\|RWE' || fail "has a writable and executable segment"
grep -qE '^ +GNU_STACK ' <<<"$ph" || fail "no PT_GNU_STACK"
grep -E '^ +GNU_STACK ' <<<"$ph" | grep -qv 'E ' || fail "has an executable stack"
size=$(stat -c %s "$kov")
[ "$size" -le "$max" ] || fail "is $size bytes, over $max"
! readelf -SW "$kov" | grep -q '\.symtab' || fail "is not stripped"
echo "$kov: $arch by $compiler, $size bytes, static, W^X, stack not executable"
