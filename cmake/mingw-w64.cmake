# Cross-compiles the demo for 64-bit Windows with Debian's MinGW-w64 (posix
# threads flavour): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake.
# Relies on g++-mingw-w64-x86-64-posix (and Debian's googletest sources for the
# test programs); it does not build the host texture tool (pass
# UMBRACAST_HOST_TEXTURE_TOOL for that).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(UMBRACAST_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${UMBRACAST_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${UMBRACAST_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${UMBRACAST_MINGW_PREFIX}-windres)

# Headers and import libraries come from the MinGW sysroot only; programs
# (the host texture tool, the compilers) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${UMBRACAST_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The runtimes are linked in, so every .exe needs only the system's own DLLs.
# The demo picks the GUI subsystem itself (add_executable WIN32), so no console
# opens beside it; the test programs stay console programs, so their output
# reaches the terminal that runs them under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# CTest runs the cross-built test programs under Wine (and lists their cases
# through it); scripts/ci-windows.sh provides the prefix and the X servers.
find_program(UMBRACAST_WINE wine)
if(UMBRACAST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UMBRACAST_WINE})
endif()
