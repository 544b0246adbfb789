# Cross-builds kov for x32, the x86-64 ABI with 32-bit longs and pointers,
# with Debian's cross compiler (g++-x86-64-linux-gnux32):
#   cmake -S . -B build-x32 --toolchain cmake/x86_64-linux-gnux32.cmake
set(KOV_TRIPLE x86_64-linux-gnux32)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The processor baseline: x86-64 (the first 64-bit x86 processors), as for
# amd64; -mx32 is the triple's own ABI, said for Clang's sake as well.
set(CMAKE_CXX_FLAGS_INIT "-march=x86-64 -mx32")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
