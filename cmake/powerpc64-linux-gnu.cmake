# Cross-builds kov for 64-bit big-endian POWER Linux with Debian's cross
# compiler (g++-powerpc64-linux-gnu):
#   cmake -S . -B build-ppc64 --toolchain cmake/powerpc64-linux-gnu.cmake
set(KOV_TRIPLE powerpc64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64)
# The processor baseline: the PowerPC 970 (POWER4's instruction set). The
# ABI: ELFv2, as on ppc64el, not the ELFv1 that the compiler takes by
# default for big-endian: no function descriptors (24 bytes of .opd for
# each function, and an entry that has to be one), one entry for both byte
# orders. kov is static and calls no one else's code, so the ABI of the
# rest of the system does not matter; Linux runs ELFv2 programs of either
# byte order since 3.16, as it does the little-endian ones.
set(CMAKE_CXX_FLAGS_INIT "-mcpu=970 -mabi=elfv2")
# The C library here is ELFv1, which an ELFv2 program cannot link with:
# CMake's check of the compiler makes a library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
