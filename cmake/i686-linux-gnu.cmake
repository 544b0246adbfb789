# Cross-builds kov for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu):
#   cmake -S . -B build-i386 --toolchain cmake/i686-linux-gnu.cmake
set(KOV_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
# The processor baseline: i686, the Pentium Pro's instruction set, tuned
# for no one processor (-march alone would tune for the Pentium Pro).
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mtune=generic")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
