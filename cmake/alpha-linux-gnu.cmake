# Cross-builds kov for Alpha Linux with Debian's cross compiler
# (g++-alpha-linux-gnu):
#   cmake -S . -B build-alpha --toolchain cmake/alpha-linux-gnu.cmake
set(KOV_TRIPLE alpha-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR alpha)
# The processor baseline: the EV4 (21064), Debian's compiler's default,
# which every Alpha runs: no byte and word loads and stores (BWX, from the
# EV56 on).
set(CMAKE_CXX_FLAGS_INIT "-mcpu=ev4")
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
