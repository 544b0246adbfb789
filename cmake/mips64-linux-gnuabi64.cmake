# Cross-builds kov for 64-bit big-endian MIPS Linux (n64) with Debian's
# cross compiler (g++-mips64-linux-gnuabi64):
#   cmake -S . -B build-mips64 --toolchain cmake/mips64-linux-gnuabi64.cmake
set(KOV_TRIPLE mips64-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
# The processor baseline: MIPS64r2.
set(CMAKE_CXX_FLAGS_INIT "-march=mips64r2")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
