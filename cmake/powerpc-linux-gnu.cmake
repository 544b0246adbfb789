# Cross-builds kov for 32-bit POWER Linux (big-endian) with Debian's cross
# compiler (g++-powerpc-linux-gnu):
#   cmake -S . -B build-powerpc --toolchain cmake/powerpc-linux-gnu.cmake
set(KOV_TRIPLE powerpc-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc)
# The processor baseline: the common PowerPC instruction set (-mcpu=powerpc),
# which the G3 and G4 and the e500 cores of OpenWrt's mpc85xx boards all
# run; the tool has no floating point, which e500 lacks.
set(CMAKE_CXX_FLAGS_INIT "-mcpu=powerpc")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
