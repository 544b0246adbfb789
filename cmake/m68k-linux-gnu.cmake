# Cross-builds kov for m68k Linux with Debian's cross compiler
# (g++-m68k-linux-gnu):
#   cmake -S . -B build-m68k --toolchain cmake/m68k-linux-gnu.cmake
set(KOV_TRIPLE m68k-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR m68k)
# The processor baseline: the 68020, Debian's for m68k (the tool has no
# floating point, so no FPU).
set(CMAKE_CXX_FLAGS_INIT "-march=68020")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
