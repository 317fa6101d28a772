# What every binary of the project is built with, the tests' own included:
#   tihedus_build_flags(TARGET)
# warnings, the sanitizers when asked for, static linking where it works, and
# no trace of where the source and the build lie.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/static.cmake)

set(tihedus_empty_main "int main() { return 0; }")
tihedus_check(TIHEDUS_HAS_FILE_PREFIX_MAP COMPILE -ffile-prefix-map=a=b SOURCE "${tihedus_empty_main}")
if(WIN32)
  # The PE header's time stamp is the link's time unless told otherwise.
  tihedus_check(TIHEDUS_LINKS_NO_TIMESTAMP LINK -Wl,--no-insert-timestamp SOURCE "${tihedus_empty_main}")
endif()

if(TIHEDUS_SANITIZE)
  # The invariants the code asserts are checked here, where a broken one is
  # meant to be found.
  set(tihedus_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
      -UNDEBUG)
endif()

function(tihedus_build_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TIHEDUS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TIHEDUS_SANITIZE)
    target_compile_options(${target} PRIVATE ${tihedus_sanitize})
    target_link_options(${target} PRIVATE ${tihedus_sanitize})
  endif()
  if(tihedus_link_static)
    target_link_options(${target} PRIVATE -static)
  endif()
  # Two builds in different folders make the same binary.
  if(TIHEDUS_HAS_FILE_PREFIX_MAP)
    target_compile_options(${target} PRIVATE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                                             -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
  endif()
  if(TIHEDUS_LINKS_NO_TIMESTAMP)
    target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  endif()
endfunction()
