# Cross-builds kov for 32-bit little-endian MIPS Linux (o32) with Debian's
# cross compiler (g++-mipsel-linux-gnu):
#   cmake -S . -B build-mipsel --toolchain cmake/mipsel-linux-gnu.cmake
set(KOV_TRIPLE mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
# The processor baseline: MIPS32r2.
set(CMAKE_CXX_FLAGS_INIT "-march=mips32r2")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
