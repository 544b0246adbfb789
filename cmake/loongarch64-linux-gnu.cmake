# Cross-builds kov for 64-bit LoongArch Linux (LP64D) with clang and lld
# (clang-19, lld-19), as Debian 12 has no g++ or binutils for it and its
# clang 14 does not know the processor. The tool needs no C library, so the
# compiler alone is enough:
#   cmake -S . -B build-loong64 --toolchain cmake/loongarch64-linux-gnu.cmake
# (-DKOV_CLANG names another Clang, 16 or later.)
set(KOV_TRIPLE loongarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR loongarch64)
if(NOT KOV_CLANG)
    set(KOV_CLANG clang++-19)
endif()
# The processor baseline: LoongArch64, the base instruction set, no vectors.
set(CMAKE_CXX_FLAGS_INIT "-march=loongarch64")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
