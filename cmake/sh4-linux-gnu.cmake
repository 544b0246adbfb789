# Cross-builds kov for SuperH Linux (SH-4, little-endian) with Debian's
# cross compiler (g++-sh4-linux-gnu):
#   cmake -S . -B build-sh4 --toolchain cmake/sh4-linux-gnu.cmake
set(KOV_TRIPLE sh4-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR sh4)
# The processor baseline: the SH-4, little-endian; the assembler told so
# too, or it marks the code as for any SH, which the link records as SH-4A.
set(CMAKE_CXX_FLAGS_INIT "-m4 -ml -Wa,-isa=sh4")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
