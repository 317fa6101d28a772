# The packages, made with `cpack --config build/CPackConfig.cmake -B build/packages`:
# a .deb and a tarball of the installed files, or a zip of them for Windows.
# Every time stamp in them is the release date set beside project(), or the
# builder's SOURCE_DATE_EPOCH, so that a package can be checked against its
# source by building it again (cmake/cpack-project.cmake).
include_guard(GLOBAL)

set(CPACK_PACKAGE_VENDOR ${TIHEDUS_VENDOR})
set(CPACK_PACKAGE_CONTACT "The tihedus project <tihedus@tihedus.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_DESCRIPTION
    "tihedus reads a list of countries, with the population and area of each,
from a file named on its command line, from standard input or from the file
EuroopaRiigid.xml two folders above the folder it is run from, and prints in
Estonian each country's density, the average density of all of them taken
together and how far each country's density lies from that average. It never
prompts. It can also check a data file for what the report would misread
(--check), and write the report as CSV, JSON, JSON Lines or an HTML page
(--format), to a file written whole or not at all (--output). The package
holds a sample list of 45 European countries.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-project.cmake)

# The release date as seconds since 1970-01-01 UTC: days in the proleptic
# Gregorian calendar, counted from a year that begins in March (so that a leap
# day is the year's last).
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" date ${TIHEDUS_RELEASE_DATE})
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
if(month LESS_EQUAL 2)
  math(EXPR year "${year} - 1")
  math(EXPR month "${month} + 9")
else()
  math(EXPR month "${month} - 3")
endif()
math(EXPR CPACK_TIHEDUS_RELEASE_EPOCH
     "(${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400 + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468) * 86400")
# A SOURCE_DATE_EPOCH set when configuring counts when cpack runs without one.
set(CPACK_TIHEDUS_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")

# CPack stores the builder's user and group with each entry of a tarball or a
# zip; they are made root's after it packs (cmake/root-owned-package.py),
# which takes Python. Without it there is no tarball, and the zip, whose
# owners Windows ignores, keeps the builder's.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(CPACK_TIHEDUS_PYTHON ${Python3_EXECUTABLE})
  set(CPACK_TIHEDUS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-owners.cmake)
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "tihedus: the zip's entries keep the builder's user and group: giving them to root needs Python 3, which was not found")
  endif()
else()
  if(Python3_Interpreter_FOUND)
    set(CPACK_GENERATOR DEB TGZ)
  else()
    set(CPACK_GENERATOR DEB)
    message(STATUS "tihedus: cpack makes no tarball: giving its entries to root needs Python 3, which was not found")
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # A static program depends on nothing, names in Built-Using the libraries it
  # carries, and tells lintian why it is static; a dynamic one depends on what
  # it links.
  find_program(TIHEDUS_DPKG_QUERY dpkg-query)
  find_program(TIHEDUS_DPKG dpkg)
  set(CPACK_TIHEDUS_DPKG_QUERY ${TIHEDUS_DPKG_QUERY})
  set(CPACK_TIHEDUS_DPKG ${TIHEDUS_DPKG})
  set(CPACK_TIHEDUS_CXX ${CMAKE_CXX_COMPILER})
  set(CPACK_TIHEDUS_STATIC ${tihedus_link_static})
  if(tihedus_link_static)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_TIHEDUS_OVERRIDES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides)
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_TIHEDUS_OVERRIDES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides-dynamic)
  endif()
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-deb.cmake)
endif()
include(CPack)
