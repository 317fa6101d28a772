# Cross build for 32-bit x86 as Debian's i386 builds it: x87 arithmetic, no SSE2, with Clang
# (Debian: clang, libstdc++-12-dev-i386-cross, binutils-i686-linux-gnu, qemu-user):
#   cmake -S . -B build-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux-gnu.cmake
# The tests then run the program under qemu-i386.
set(TIHEDUS_TARGET i686-linux-gnu)
set(TIHEDUS_PROCESSOR i686)
set(TIHEDUS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/clang-cross.cmake)
