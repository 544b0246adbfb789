# Cross-builds kov for 64-bit RISC-V Linux with Debian's cross compiler
# (g++-riscv64-linux-gnu):
#   cmake -S . -B build-riscv64 --toolchain cmake/riscv64-linux-gnu.cmake
set(KOV_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
# The processor baseline: RV64GC.
set(CMAKE_CXX_FLAGS_INIT "-march=rv64gc -mabi=lp64d")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
