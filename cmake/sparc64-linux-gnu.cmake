# Cross-builds kov for 64-bit SPARC Linux with Debian's cross compiler
# (g++-sparc64-linux-gnu):
#   cmake -S . -B build-sparc64 --toolchain cmake/sparc64-linux-gnu.cmake
set(KOV_TRIPLE sparc64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR sparc64)
# The processor baseline: the UltraSPARC (SPARC V9).
set(CMAKE_CXX_FLAGS_INIT "-mcpu=ultrasparc")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
