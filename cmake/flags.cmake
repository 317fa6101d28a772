# What every binary of the project is built with, the tests' own included:
#   tihedus_build_flags(TARGET)
# the headers' root, warnings, the source's charset, the sanitizers when asked
# for, static linking where it works, the 64-bit file interface where it must
# be asked for, the portable search when asked for, and no trace of where the
# source and the build lie.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/static.cmake)

set(tihedus_empty_main "int main() { return 0; }")
tihedus_check(TIHEDUS_HAS_FILE_PREFIX_MAP COMPILE -ffile-prefix-map=a=b SOURCE "${tihedus_empty_main}")
# The source's texts are written in UTF-8, and the program writes them as those
# bytes: said to the compiler, where it takes it, rather than left to the locale
# it runs in.
tihedus_check(TIHEDUS_HAS_CHARSETS COMPILE -finput-charset=UTF-8 -fexec-charset=UTF-8
              SOURCE "${tihedus_empty_main}")
if(WIN32)
  # The PE header's time stamp is the link's time unless told otherwise.
  tihedus_check(TIHEDUS_LINKS_NO_TIMESTAMP LINK -Wl,--no-insert-timestamp SOURCE "${tihedus_empty_main}")
endif()

# A data file of 2 GiB or more opens on every host: where off_t is 32 bits (a
# 32-bit glibc), open() refuses such a file unless the build asks for the
# 64-bit file interface. Windows' C runtime opens any file as it is.
if(NOT WIN32)
  set(tihedus_off_t_source [[
    #include <sys/types.h>
    static_assert(sizeof(off_t) >= 8, "off_t holds a file's size past 2 GiB");
    int main() { return 0; }
  ]])
  tihedus_check(TIHEDUS_OFF_T_64 SOURCE "${tihedus_off_t_source}")
  if(NOT TIHEDUS_OFF_T_64)
    tihedus_check(TIHEDUS_OFF_T_64_ASKED COMPILE -D_FILE_OFFSET_BITS=64 SOURCE "${tihedus_off_t_source}")
    if(TIHEDUS_OFF_T_64_ASKED)
      set(tihedus_large_files _FILE_OFFSET_BITS=64)
    else()
      message(STATUS "tihedus: data files of 2 GiB or more will not open: off_t is 32 bits")
    endif()
  endif()
endif()

if(TIHEDUS_SANITIZE)
  # The invariants the code asserts are checked here, where a broken one is
  # meant to be found.
  set(tihedus_sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
      -UNDEBUG)
endif()

function(tihedus_build_flags target)
  # Every header is named from src/, by its part's folder: "report/scan.h".
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TIHEDUS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(TIHEDUS_SANITIZE)
    target_compile_options(${target} PRIVATE ${tihedus_sanitize})
    target_link_options(${target} PRIVATE ${tihedus_sanitize})
    target_compile_definitions(${target} PRIVATE TIHEDUS_SANITIZE=1)
  endif()
  if(tihedus_large_files)
    target_compile_definitions(${target} PRIVATE ${tihedus_large_files})
  endif()
  if(TIHEDUS_PORTABLE)
    target_compile_definitions(${target} PRIVATE TIHEDUS_PORTABLE=1)
  endif()
  if(tihedus_link_static)
    target_link_options(${target} PRIVATE -static)
  endif()
  if(TIHEDUS_HAS_CHARSETS)
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=UTF-8)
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
