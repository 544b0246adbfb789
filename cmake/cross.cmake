# What every cross build of kov shares: Debian's cross compiler for the
# triple KOV_TRIPLE, and its own headers and libraries only. The file that
# includes this one sets KOV_TRIPLE and CMAKE_SYSTEM_PROCESSOR (the name
# uname -m gives on that processor, which picks kov's unit for it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${KOV_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${KOV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
