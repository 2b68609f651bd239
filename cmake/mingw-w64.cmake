# Cross-compiles for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix: the posix thread model, since googletest
# needs std::mutex; its C compiler too, for googletest's project), and runs
# what it builds under wine, so that ctest works on this machine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#     [-DSCENERY_GTEST_SOURCE=DIR]   googletest's sources, for the tests
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SCENERY_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SCENERY_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SCENERY_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SCENERY_MINGW_PREFIX}-windres)

# The C99 printf of MinGW-w64 in place of the system's msvcrt one: %zu
# and %lld as the standard has them, and numbers formatted as on Linux, so
# the outputs are the same bytes. GCC checks a format attribute's "printf"
# against msvcrt's printf on this target, so the format warnings are off
# here; the Linux build checks every format.
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-format")
# Every program static, test programs too: they need only the system's own
# DLLs, with no MinGW runtime (libstdc++, libgcc, winpthread) beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SCENERY_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(SCENERY_WINE NAMES wine wine64)
if(SCENERY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCENERY_WINE})
endif()
