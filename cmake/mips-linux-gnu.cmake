# Cross-builds kov for 32-bit big-endian MIPS Linux (o32) with Debian's
# cross compiler (g++-mips-linux-gnu):
#   cmake -S . -B build-mips --toolchain cmake/mips-linux-gnu.cmake
set(KOV_TRIPLE mips-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
# The processor baseline: MIPS32r2, as the 24Kc of many routers is.
set(CMAKE_CXX_FLAGS_INIT "-march=mips32r2")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
