# Cross-builds kov for IBM Z Linux with Debian's cross compiler
# (g++-s390x-linux-gnu):
#   cmake -S . -B build-s390x --toolchain cmake/s390x-linux-gnu.cmake
set(KOV_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
# The processor baseline: z196.
set(CMAKE_CXX_FLAGS_INIT "-march=z196")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
