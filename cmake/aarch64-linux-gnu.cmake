# Cross-compiles for 64-bit Arm Linux with Debian's cross compiler and the
# arm64 builds of the libraries installed beside their amd64 twins (multiarch):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake.
# Relies on crossbuild-essential-arm64 and the :arm64 development packages
# (scripts/ci-arm64.sh installs them); the programs run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(UMBRACAST_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${UMBRACAST_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${UMBRACAST_CROSS_TRIPLET}-g++)

# Multiarch: the arm64 libraries and their CMake packages sit in
# /usr/lib/aarch64-linux-gnu, the headers in /usr/include (plus its
# aarch64-linux-gnu folder), so the search stays in the ordinary prefixes and
# takes the library folder of this architecture; programs (the compilers,
# qemu) come from the build machine.
set(CMAKE_LIBRARY_ARCHITECTURE ${UMBRACAST_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# CTest runs the cross-built test programs under qemu (and lists their cases
# through it). The host's multiarch loader (/lib/ld-linux-aarch64.so.1) finds
# the arm64 libraries; qemu's own library prefix (-L) is not used, since with it
# every SDL and GL program hung. Programs that the tests start themselves need
# the kernel to hand arm64 programs to qemu (binfmt_misc; scripts/ci-arm64.sh).
find_program(UMBRACAST_QEMU_AARCH64 qemu-aarch64-static)
if(UMBRACAST_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UMBRACAST_QEMU_AARCH64})
endif()
