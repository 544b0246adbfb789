# Cross-builds kov for 64-bit LoongArch Linux (LP64D) with clang and lld
# (clang-19, lld-19), as Debian 12 has no g++ or binutils for it. The tool
# needs no C library, so the compiler alone is enough:
#   cmake -S . -B build-loong64 --toolchain cmake/loongarch64-linux-gnu.cmake
set(KOV_TRIPLE loongarch64-linux-gnu)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR loongarch64)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET ${KOV_TRIPLE})
# The processor baseline: LoongArch64, the base instruction set, no vectors.
set(CMAKE_CXX_FLAGS_INIT "-march=loongarch64")
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
# No C library to link a test program with: the compiler check makes a
# library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
