# Static or dynamic, decided here once for every binary of the project: sets
# tihedus_link_static. A static program starts in a fraction of the time a
# dynamic one takes (binding libstdc++ at start-up costs more than a whole
# report of a real list), and a static tihedus.exe is one file to copy, with no
# libstdc++ or libgcc DLL beside it. Not every toolchain can link one: Apple's
# linker links no static program, and many Linux systems ship the static C and
# C++ libraries in packages of their own. There the build is dynamic, never
# broken, and configure says why in one line.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/checks.cmake)

set(tihedus_link_static OFF)
if(TIHEDUS_STATIC AND TIHEDUS_SANITIZE)
  message(STATUS "tihedus: linking dynamically: the sanitizers' runtimes do not link statically")
elseif(TIHEDUS_STATIC AND APPLE)
  message(STATUS "tihedus: linking dynamically: Apple's linker does not link static programs")
elseif(TIHEDUS_STATIC)
  tihedus_check(TIHEDUS_LINKS_STATIC LINK -static SOURCE [[
    #include <string>
    int main(int argc, char**) { return static_cast<int>(std::string(argc, 'x').size()); }
  ]])
  if(TIHEDUS_LINKS_STATIC)
    set(tihedus_link_static ON)
  else()
    message(STATUS "tihedus: linking dynamically: this toolchain cannot link a static C++ program; "
                   "the static C and C++ libraries would make it static (libc6-dev and "
                   "libstdc++-dev on Debian, glibc-static and libstdc++-static on Fedora)")
  endif()
endif()
