# The one kind of configure check this build makes: whether a small C++ program
# compiles and links with the given options, with no word from the compiler or
# linker that it ignored or does not know one. The CMAKE_REQUIRED_* settings
# it needs are its own and do not leak into the rest of the build.
#   tihedus_check(VARIABLE SOURCE code [COMPILE options...] [LINK options...] [QUIET])
# The result is cached under VARIABLE, as check_cxx_source_compiles caches it.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

function(tihedus_check variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QUIET" "SOURCE" "COMPILE;LINK")
  cmake_push_check_state(RESET)
  list(JOIN arg_COMPILE " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${arg_LINK})
  set(CMAKE_REQUIRED_QUIET ${arg_QUIET})
  check_cxx_source_compiles("${arg_SOURCE}" ${variable}
                            FAIL_REGEX "warning|unrecogni[sz]ed|[Uu]nknown|not supported|ignored")
  cmake_pop_check_state()
endfunction()
