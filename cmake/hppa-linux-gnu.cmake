# Cross-builds kov for 32-bit PA-RISC Linux with Debian's cross compiler
# (g++-hppa-linux-gnu):
#   cmake -S . -B build-hppa --toolchain cmake/hppa-linux-gnu.cmake
set(KOV_TRIPLE hppa-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR parisc)
# The processor baseline: PA-RISC 1.1, Debian's.
set(CMAKE_CXX_FLAGS_INIT "-march=1.1")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
