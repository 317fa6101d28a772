# What a Windows build of the program adds: the version resource that Windows
# shows under Properties, Details, and wmain, which takes the arguments as
# UTF-16 rather than in the ANSI code page.
#   tihedus_windows(TARGET)
include_guard(GLOBAL)

function(tihedus_windows target)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/src/tihedus.rc.in ${PROJECT_BINARY_DIR}/tihedus.rc @ONLY)
  target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/tihedus.rc)
  if(MINGW)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
