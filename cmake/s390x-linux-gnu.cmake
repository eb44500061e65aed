# Cross-compiles for 64-bit IBM Z Linux, a big-endian processor, with Debian's
# cross compiler: cmake -S tests/reader -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake.
# Only the reader is built so (tests/reader): its programs need nothing but
# the C and C++ runtimes the cross compiler brings. Relies on
# g++-s390x-linux-gnu and qemu-user-static (scripts/ci-s390x.sh installs them).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(UMBRACAST_CROSS_TRIPLET s390x-linux-gnu)
set(CMAKE_C_COMPILER ${UMBRACAST_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${UMBRACAST_CROSS_TRIPLET}-g++)

# The cross compiler's own folder holds the target's libraries; programs (the
# compilers, qemu) come from the build machine.
set(UMBRACAST_CROSS_ROOT /usr/${UMBRACAST_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${UMBRACAST_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest runs the test programs under qemu, its library prefix (-L) that same
# folder, where it finds the loader and the runtimes: no s390x root file system.
find_program(UMBRACAST_QEMU_S390X qemu-s390x-static)
if(UMBRACAST_QEMU_S390X)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UMBRACAST_QEMU_S390X} -L ${UMBRACAST_CROSS_ROOT})
endif()
