# The compiler-hardening flags that Debian and Fedora give every package, for a
# program that reads files its users download, each one only where this
# compiler and linker take it, since not every toolchain has every flag:
#   tihedus_harden(TARGET)
# The sanitizer build keeps to its own flags and is not hardened.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/static.cmake)

# A program with something to protect: a buffer on the stack and a call that
# fortification checks.
set(tihedus_hardening_probe [[
  #include <cstring>
  int main(int argc, char** argv) { char b[8]; std::strcpy(b, argc > 1 ? argv[1] : "x"); return b[0]; }
]])

set(tihedus_hardening_compile "")
set(tihedus_hardening_link "")

# Fortified calls need optimisation, which the check has too. Level 3 (sizes
# known only at run time) where the C library has it, else 2.
foreach(level 3 2)
  tihedus_check(TIHEDUS_FORTIFY_${level} QUIET COMPILE -O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level}
                SOURCE "
    #include <cstring>
    #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < ${level}
    #error the C library does not fortify at level ${level}
    #endif
    int main() { return 0; }
  ")
  if(TIHEDUS_FORTIFY_${level})
    list(APPEND tihedus_hardening_compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${level})
    break()
  endif()
endforeach()

# Bounds checks in the standard library's containers and string views.
list(APPEND tihedus_hardening_compile -D_GLIBCXX_ASSERTIONS)

set(code_flags -fstack-protector-strong)
# Windows probes every page of a large stack frame already (___chkstk_ms), nor
# does it use the ELF note that -fcf-protection's branch targets are for.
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
foreach(flag IN LISTS code_flags)
  string(MAKE_C_IDENTIFIER "TIHEDUS_TAKES${flag}" variable)
  tihedus_check(${variable} QUIET COMPILE ${flag} LINK ${flag} SOURCE "${tihedus_hardening_probe}")
  if(${variable})
    list(APPEND tihedus_hardening_compile ${flag})
    list(APPEND tihedus_hardening_link ${flag})
  endif()
endforeach()
foreach(flag IN LISTS link_flags)
  string(MAKE_C_IDENTIFIER "TIHEDUS_TAKES${flag}" variable)
  tihedus_check(${variable} QUIET LINK ${flag} SOURCE "${tihedus_hardening_probe}")
  if(${variable})
    list(APPEND tihedus_hardening_link ${flag})
  endif()
endforeach()

if(NOT tihedus_link_static AND NOT TIHEDUS_SANITIZE)
  include(CheckPIESupported)
  check_pie_supported()
endif()

function(tihedus_harden target)
  if(TIHEDUS_SANITIZE)
    return()
  endif()
  # Fortification without optimisation is only a warning from the C library.
  target_compile_options(${target} PRIVATE
                         "$<$<NOT:$<CONFIG:Debug>>:${tihedus_hardening_compile}>")
  target_link_options(${target} PRIVATE ${tihedus_hardening_link})
  # A dynamic program is also position-independent, so that ASLR moves it too.
  # A static one is not: static-pie costs a fifth more instructions on a real
  # list, all of it at start-up.
  if(NOT tihedus_link_static)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()
