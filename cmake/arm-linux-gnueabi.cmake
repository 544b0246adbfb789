# Cross-builds kov for 32-bit Arm Linux, ARMv5TE and every later 32-bit Arm with Debian's cross compiler
# (g++-arm-linux-gnueabi):
#   cmake -S . -B build-armel --toolchain cmake/arm-linux-gnueabi.cmake
set(KOV_TRIPLE arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
# The processor baseline: ARMv5TE, in Arm code.
set(CMAKE_CXX_FLAGS_INIT "-march=armv5te -marm")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
