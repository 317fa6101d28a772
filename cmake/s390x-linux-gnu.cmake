# Cross build for IBM Z, which is big-endian, with Clang
# (Debian: clang, libstdc++-12-dev-s390x-cross, binutils-s390x-linux-gnu, qemu-user):
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
# The tests then run the program under qemu-s390x.
set(TIHEDUS_TARGET s390x-linux-gnu)
set(TIHEDUS_PROCESSOR s390x)
set(TIHEDUS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
