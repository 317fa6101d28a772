# Cross build for 64-bit ARM (a Raspberry Pi 4 or 5, a recent Mac under Linux, a cloud ARM machine), with Clang
# (Debian: clang, libstdc++-12-dev-arm64-cross, binutils-aarch64-linux-gnu, qemu-user):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# The tests then run the program under qemu-aarch64.
set(TIHEDUS_TARGET aarch64-linux-gnu)
set(TIHEDUS_PROCESSOR aarch64)
set(TIHEDUS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
