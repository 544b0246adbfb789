# Cross-builds kov for x86-64 Linux with Debian's compiler for it
# (g++-x86-64-linux-gnu on another machine, g++ itself on an amd64 one):
#   cmake -S . -B build-amd64 --toolchain cmake/x86_64-linux-gnu.cmake
set(KOV_TRIPLE x86_64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The processor baseline: x86-64 (the first 64-bit x86 processors).
set(CMAKE_CXX_FLAGS_INIT "-march=x86-64")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
