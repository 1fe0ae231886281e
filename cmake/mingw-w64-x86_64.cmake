# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads, so std::thread and
# std::mutex work). Libraries are looked up only in the mingw sysroot and in the folder named by
# the DOLVEK_WIN64_PREFIX environment variable (the cross-built dependencies); programs run on
# the build machine, and tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(DEFINED ENV{DOLVEK_WIN64_PREFIX})
  list(PREPEND CMAKE_FIND_ROOT_PATH $ENV{DOLVEK_WIN64_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(DOLVEK_WINE NAMES wine)
if(DOLVEK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DOLVEK_WINE})
endif()
