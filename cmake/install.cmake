# What `cmake --install` puts where. On Windows one flat folder, as Windows
# users unpack and run a zip: the program, the sample, and a README and the
# copyright notice as Windows text. Elsewhere the program, its manual pages
# in English and Estonian, and in the doc folder the README, the sample, the
# copyright notice and the changelog.
include_guard(GLOBAL)
include(GNUInstallDirs)

if(WIN32)
  # CR LF, for Notepad and every other program a Windows user opens them with.
  configure_file(doc/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(doc/copyright copyright.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS tihedus RUNTIME DESTINATION .)
  install(FILES EuroopaRiigid.xml ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/copyright.txt
          DESTINATION .)
  return()
endif()

install(TARGETS tihedus RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages name the sample where this install puts it, so they are made
# when the prefix is known: `cmake --install build --prefix P` gives pages that
# name P/share/doc/tihedus. The script that makes them is written here. In doc/
# they name it where a plain `cmake --install build` puts it, and this release,
# so that they read as installed pages read; configure holds the release there
# to the one set beside project(), again whenever a page changes.
set(TIHEDUS_DEFAULT_DOCDIR /usr/local/share/doc/tihedus)
foreach(page doc/tihedus.1 doc/tihedus.et.1)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
  file(READ ${page} text)
  foreach(line ".TH TIHEDUS 1 ${TIHEDUS_RELEASE_DATE} \"tihedus ${PROJECT_VERSION}\" "
               ".RB ( \"tihedus ${PROJECT_VERSION}\" )")
    string(FIND "${text}" "\n${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${page} must name this release, as CMakeLists.txt sets it, in a line "
                          "beginning:\n${line}")
    endif()
  endforeach()
endforeach()
find_program(TIHEDUS_GZIP gzip REQUIRED)
find_program(TIHEDUS_MKTEMP mktemp REQUIRED)
configure_file(cmake/install-pages.cmake.in install-pages.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/install-pages.cmake)

# `cmake --install` lists what it installed in the build folder's
# install_manifest.txt, writing into the file where there is one. Made here,
# by whoever configures, it stays theirs when the install is run with sudo.
file(TOUCH ${PROJECT_BINARY_DIR}/install_manifest.txt)

# Debian wants the changelog compressed, with no time stamp in the gzip header.
add_custom_command(OUTPUT changelog.gz
                   COMMAND ${TIHEDUS_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/doc/changelog > changelog.gz
                   DEPENDS doc/changelog VERBATIM)
add_custom_target(docs ALL DEPENDS changelog.gz)
install(FILES README.md EuroopaRiigid.xml doc/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
