# What every cross build of kov shares: Debian's cross compiler for the
# triple KOV_TRIPLE, and its own headers and libraries only. The file that
# includes this one sets KOV_TRIPLE, CMAKE_SYSTEM_PROCESSOR (the name uname
# -m gives on that processor, for CMake; the compiler itself picks kov's
# row in processors) and, in CMAKE_CXX_FLAGS_INIT, the processor baseline
# that Debian's compiler takes by default for the architecture: pinned, so
# that the build is the same whatever the compiler was set up for.
#
# KOV_CLANG names a Clang to build with instead, with lld, and nothing else
# for the processor: no cross g++, no binutils, no C library (the tool needs
# none). Clang builds for every processor it knows, given the triple:
#   cmake -S . -B build-armhf-clang --toolchain cmake/arm-linux-gnueabihf.cmake \
#       -DKOV_CLANG=clang++-14
# (Clang takes each file's baseline as GCC spells it.)
set(CMAKE_SYSTEM_NAME Linux)
# CMake reads this file again for each of its own test builds, which see
# only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KOV_CLANG)
if(KOV_CLANG)
    set(CMAKE_CXX_COMPILER ${KOV_CLANG})
    set(CMAKE_CXX_COMPILER_TARGET ${KOV_TRIPLE})
    set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=lld)
    # No C library to link a test program with: CMake's check of the
    # compiler makes a library instead.
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
else()
    set(CMAKE_CXX_COMPILER ${KOV_TRIPLE}-g++)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${KOV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
