# Cross-builds kov for 32-bit little-endian MIPS Linux (o32) with Debian's
# cross compiler (g++-mipsel-linux-gnu):
#   cmake -S . -B build-mipsel --toolchain cmake/mipsel-linux-gnu.cmake
set(KOV_TRIPLE mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
