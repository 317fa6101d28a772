# What the C++ library must have: floating-point std::to_chars, which formats
# the numbers the program's own formatter leaves to the library. libstdc++ has
# it from GCC 11 on, libc++ from LLVM 14 on with macOS 13.3.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

tihedus_check(TIHEDUS_HAS_FLOAT_TO_CHARS SOURCE [[
  #include <charconv>
  int main() {
    char b[16];
    return std::to_chars(b, b + sizeof b, 1.5f, std::chars_format::general, 6).ptr == b;
  }
]])
if(NOT TIHEDUS_HAS_FLOAT_TO_CHARS)
  message(FATAL_ERROR "tihedus: this C++ library has no std::to_chars for float, which the "
                      "program needs; libstdc++ from GCC 11 on has it")
endif()
