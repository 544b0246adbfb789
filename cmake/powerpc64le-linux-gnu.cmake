# Cross-builds kov for 64-bit little-endian POWER Linux with Debian's cross
# compiler (g++-powerpc64le-linux-gnu):
#   cmake -S . -B build-ppc64el --toolchain cmake/powerpc64le-linux-gnu.cmake
set(KOV_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
# The processor baseline: POWER8.
set(CMAKE_CXX_FLAGS_INIT "-mcpu=power8")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
