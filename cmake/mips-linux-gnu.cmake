# Cross-builds kov for 32-bit big-endian MIPS Linux (o32) with Debian's
# cross compiler (g++-mips-linux-gnu):
#   cmake -S . -B build-mips --toolchain cmake/mips-linux-gnu.cmake
set(KOV_TRIPLE mips-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
