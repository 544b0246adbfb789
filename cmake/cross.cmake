# What every cross build of kov shares: Debian's cross compiler for the
# triple KOV_TRIPLE, and its own headers and libraries only. The file that
# includes this one sets KOV_TRIPLE, CMAKE_SYSTEM_PROCESSOR (the name uname
# -m gives on that processor, for CMake; the compiler itself picks kov's
# row in processors) and, in CMAKE_CXX_FLAGS_INIT, the processor baseline
# that Debian's compiler takes by default for the architecture: pinned, so
# that the build is the same whatever the compiler was set up for.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${KOV_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${KOV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
