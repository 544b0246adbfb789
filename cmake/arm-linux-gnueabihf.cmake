# Cross-builds kov for 32-bit Arm Linux, ARMv7-A with hardware floating point with Debian's cross compiler
# (g++-arm-linux-gnueabihf):
#   cmake -S . -B build-armhf --toolchain cmake/arm-linux-gnueabihf.cmake
set(KOV_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
# The processor baseline: ARMv7-A with VFPv3-D16 (+fp), in Thumb-2 code.
set(CMAKE_CXX_FLAGS_INIT "-march=armv7-a+fp -mthumb")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
