# The compiler-hardening flags that Debian and Fedora give every package, for a
# program that reads files its users download: each one only where this
# compiler and linker take it, since not every toolchain has every flag.
#   tihedus_harden(TARGET)
include(CheckCXXSourceCompiles)

# Whether a C++ program that has something to protect compiles and links with
# these options, with no word from the compiler or linker that it ignored or
# does not know one; the result is cached under VARIABLE.
function(tihedus_check_options variable compile_options link_options)
  set(CMAKE_REQUIRED_FLAGS "${compile_options}")
  set(CMAKE_REQUIRED_LINK_OPTIONS ${link_options})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <cstring>
    int main(int argc, char** argv) { char b[8]; std::strcpy(b, argc > 1 ? argv[1] : "x"); return b[0]; }
  ]] ${variable} FAIL_REGEX "warning|unrecogni[sz]ed|[Uu]nknown|not supported|ignored")
endfunction()

set(tihedus_hardening_compile "")
set(tihedus_hardening_link "")

# Fortified calls need optimisation, which the check has too. Level 3 (sizes
# known only at run time) where the C library has it, else 2.
foreach(level 3 2)
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("
    #include <cstring>
    #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < ${level}
    #error the C library does not fortify at level ${level}
    #endif
    int main() { return 0; }
  " TIHEDUS_FORTIFY_${level})
  if(TIHEDUS_FORTIFY_${level})
    list(APPEND tihedus_hardening_compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level})
    break()
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)

# Bounds checks in the standard library's containers and string views.
list(APPEND tihedus_hardening_compile -D_GLIBCXX_ASSERTIONS)

set(code_flags -fstack-protector-strong)
# Windows probes every page of a large stack frame already (___chkstk_ms), and
# GCC for MinGW fails on a 64 KiB frame with stack-clash protection; nor does
# Windows use the ELF note that -fcf-protection's branch targets are for.
if(NOT WIN32)
  list(APPEND code_flags -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86|x86)$")
    list(APPEND code_flags -fcf-protection)
  endif()
endif()
if(WIN32)
  # ASLR with high entropy and DEP, set in the PE header.
  set(link_flags -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
elseif(NOT APPLE)
  # Read-only relocations bound at start-up, and no executable stack.
  set(link_flags -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)
endif()
# A code flag goes to the compile and to the link, where the driver adds what
# it needs (libssp for MinGW's stack protector), as it did in the check; a
# linker flag to the link alone.
foreach(flag IN LISTS code_flags link_flags)
  string(MAKE_C_IDENTIFIER "TIHEDUS_TAKES${flag}" variable)
  if(flag MATCHES "^-Wl,")
    tihedus_check_options(${variable} "" "${flag}")
  else()
    tihedus_check_options(${variable} "${flag}" "")
  endif()
  if(${variable})
    if(NOT flag MATCHES "^-Wl,")
      list(APPEND tihedus_hardening_compile ${flag})
    endif()
    list(APPEND tihedus_hardening_link ${flag})
  endif()
endforeach()

function(tihedus_harden target)
  # Fortification without optimisation is only a warning from the C library.
  target_compile_options(${target} PRIVATE
                         "$<$<NOT:$<CONFIG:Debug>>:${tihedus_hardening_compile}>")
  target_link_options(${target} PRIVATE ${tihedus_hardening_link})
endfunction()
