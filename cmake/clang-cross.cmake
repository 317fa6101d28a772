# Cross build with Clang for another Linux CPU, the shared part of the
# toolchain files beside it, each of which names its target first:
#   set(TIHEDUS_TARGET aarch64-linux-gnu)  # the GNU triple of the cross packages
#   set(TIHEDUS_PROCESSOR aarch64)         # CMAKE_SYSTEM_PROCESSOR
#   set(TIHEDUS_QEMU qemu-aarch64)         # the user-mode emulator that runs it
# Clang serves every target at once, where the GNU cross compilers of each CPU
# conflict with g++-multilib. The target's C and C++ libraries and its binutils
# are Debian's cross packages (libstdc++-12-dev-arm64-cross, binutils-aarch64-
# linux-gnu, ...), and the program links statically, so that qemu-user runs it
# with no root of the target's own; the tests run it so.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${TIHEDUS_PROCESSOR})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${TIHEDUS_TARGET})
set(CMAKE_FIND_ROOT_PATH /usr/${TIHEDUS_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

find_program(TIHEDUS_EMULATOR ${TIHEDUS_QEMU})
if(TIHEDUS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TIHEDUS_EMULATOR})
endif()
