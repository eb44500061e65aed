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
# Wine maps its shared user data at a fixed address as each program starts;
# with the address space laid out at random, something else now and then
# already sits there ("failed to map the shared user data", and the program
# ends at once with no output). setarch -R starts them with one fixed layout.
find_program(UMBRACAST_WINE wine)
find_program(UMBRACAST_SETARCH setarch)
if(UMBRACAST_WINE AND UMBRACAST_SETARCH)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UMBRACAST_SETARCH} x86_64 -R ${UMBRACAST_WINE})
elseif(UMBRACAST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UMBRACAST_WINE})
endif()
